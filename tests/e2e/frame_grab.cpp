// Writes the whole screen of the X server that DISPLAY names as raw RGB, one byte a channel, row
// after row: what `import -window root -depth 8 rgb:FILE` writes, at a small part of its cost. The
// end-to-end runs take a frame several times a step, and ImageMagick's start and conversion of
// each frame took more of a two-core machine than the app they drive.
// Usage: frame_grab FILE

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

namespace {

int fail(const char* message)
{
    std::fprintf(stderr, "frame_grab: %s\n", message);
    return 1;
}

const xcb_screen_t* screenNumbered(const xcb_setup_t* setup, int number)
{
    for (auto it = xcb_setup_roots_iterator(setup); it.rem > 0; xcb_screen_next(&it), --number) {
        if (number == 0)
            return it.data;
    }
    return nullptr;
}

const xcb_visualtype_t* rootVisual(const xcb_screen_t* screen)
{
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem > 0; xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0; xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == screen->root_visual)
                return visuals.data;
        }
    }
    return nullptr;
}

// The X server sends a depth-24 screen as 32 bits a pixel, in its own byte order.
bool isLittleEndianTrueColour(const xcb_setup_t* setup, const xcb_screen_t* screen, const xcb_visualtype_t& visual)
{
    if (screen->root_depth != 24 || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST ||
        visual.red_mask != 0xff0000 || visual.green_mask != 0x00ff00 || visual.blue_mask != 0x0000ff)
        return false;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem > 0; xcb_format_next(&formats)) {
        if (formats.data->depth == 24)
            return formats.data->bits_per_pixel == 32;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return fail("usage: frame_grab FILE");
    int screenIndex = 0;
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(xcb_connect(nullptr, &screenIndex),
                                                                                  &xcb_disconnect);
    if (xcb_connection_has_error(connection.get()) != 0)
        return fail("no X server");
    const xcb_setup_t* setup = xcb_get_setup(connection.get());
    const xcb_screen_t* screen = screenNumbered(setup, screenIndex);
    const xcb_visualtype_t* visual = screen == nullptr ? nullptr : rootVisual(screen);
    if (visual == nullptr || !isLittleEndianTrueColour(setup, screen, *visual))
        return fail("the screen is not 24-bit true colour in 32-bit pixels");

    const std::size_t width = screen->width_in_pixels;
    const std::size_t height = screen->height_in_pixels;
    const xcb_get_image_cookie_t cookie = xcb_get_image(connection.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
                                                        screen->width_in_pixels, screen->height_in_pixels, ~0U);
    const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
        xcb_get_image_reply(connection.get(), cookie, nullptr), &std::free);
    if (!image || static_cast<std::size_t>(xcb_get_image_data_length(image.get())) != width * height * 4)
        return fail("the X server sent no image of the screen");

    const std::uint8_t* pixel = xcb_get_image_data(image.get());
    std::vector<std::uint8_t> rgb(width * height * 3);
    for (std::size_t at = 0; at < rgb.size(); at += 3, pixel += 4) {
        rgb[at] = pixel[2];
        rgb[at + 1] = pixel[1];
        rgb[at + 2] = pixel[0];
    }
    const std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(argv[1], "wb"), &std::fclose);
    if (!file || std::fwrite(rgb.data(), 1, rgb.size(), file.get()) != rgb.size() || std::fflush(file.get()) != 0)
        return fail("the frame could not be written");
    return 0;
}
