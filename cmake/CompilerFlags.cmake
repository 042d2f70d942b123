# Warnings and hardening apply to the project's own targets only.
# QUILLBOX_WARNINGS also serves the one test program built without the sanitizers.
set(QUILLBOX_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast)
# clang's -Wshadow leaves out two cases gcc's covers: a constructor's parameter named like a member,
# and a lambda's name hiding a local of its function that it does not capture.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    list(APPEND QUILLBOX_WARNINGS -Wshadow-field-in-constructor -Wshadow-uncaptured-local)
endif()
add_library(quillbox_flags INTERFACE)
target_compile_options(quillbox_flags INTERFACE ${QUILLBOX_WARNINGS} -fstack-protector-strong)
target_compile_definitions(quillbox_flags INTERFACE
    QT_NO_CAST_FROM_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
target_link_options(quillbox_flags INTERFACE -Wl,-z,relro,-z,now)
# Every symbol is bound when a program starts (-z now); a library's calls of its own functions and
# its virtual tables would otherwise each be looked up by name through every library loaded, some
# twenty thousand lookups at each start.
target_link_options(quillbox_flags INTERFACE -Wl,-Bsymbolic-functions)
# mold links in a fraction of the default linker's time, and the test build links some hundred
# and fifty programs.
find_program(QUILLBOX_MOLD mold)
if(QUILLBOX_MOLD)
    target_link_options(quillbox_flags INTERFACE -fuse-ld=mold)
endif()
if(QUILLBOX_WERROR)
    target_compile_options(quillbox_flags INTERFACE -Werror)
endif()

if(QUILLBOX_SANITIZE)
    target_compile_options(quillbox_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
        -fno-sanitize-recover=undefined)
    target_link_options(quillbox_flags INTERFACE -fsanitize=address,undefined)
endif()

# Every target carries libFuzzer's coverage and the sanitizers; only the harnesses link libFuzzer.
if(QUILLBOX_FUZZ)
    target_compile_options(quillbox_flags INTERFACE -fsanitize=fuzzer-no-link,address,undefined
        -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(quillbox_flags INTERFACE -fsanitize=address,undefined)
endif()

# gcc skips a precompiled header that a file's flags do not fit without a word, and parses its headers
# again in that file; targets share them across folders (REUSE_FROM), so a misfit fails the build.
if(QUILLBOX_PCH)
    target_compile_options(quillbox_flags INTERFACE -Winvalid-pch)
endif()

# Precompiled headers, switchable because a compiler cache cannot reuse what was built with them.
function(quillbox_precompile target)
    if(QUILLBOX_PCH)
        target_precompile_headers(${target} PRIVATE ${ARGN})
    endif()
endfunction()

function(quillbox_reuse_precompiled target from)
    if(QUILLBOX_PCH)
        target_precompile_headers(${target} REUSE_FROM ${from})
    endif()
endfunction()
