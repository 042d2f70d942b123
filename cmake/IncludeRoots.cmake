# Every layer is included by its folder's name ("core/vault/vault_entry.h", "platform/clock.h").
# A target's include root holds only its own folder, linked in under that name, so a target that
# does not link a layer cannot name that layer's headers: an include that runs upward fails to build.
function(quillbox_include_root target folder)
    get_filename_component(name ${folder} NAME)
    set(root ${CMAKE_BINARY_DIR}/include-roots/${name})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${folder} ${root}/${name} SYMBOLIC)
    target_include_directories(${target} PUBLIC ${root})
endfunction()
