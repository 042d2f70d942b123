// Writes the whole screen of the X server that DISPLAY names to FILE: as a PNG image when its name
// ends in .png, otherwise as raw RGB, one byte a channel, row after row. Both are what ImageMagick's
// `import -window root` writes, at a small part of its cost: the end-to-end runs take a frame
// several times a step and keep a screenshot of each, and ImageMagick's start and conversion took
// more of a two-core machine than the app they drive.
// Usage: frame_grab FILE

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include <xcb/xcb.h>
#include <zlib.h>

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

void appendBigEndian(std::string& bytes, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<char>((value >> shift) & 0xff));
}

// A chunk: its data's length, its type and data, and the checksum of those two.
void appendChunk(std::string& png, std::string_view type, std::string_view data)
{
    appendBigEndian(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = png.size();
    png.append(type).append(data);
    appendBigEndian(png, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(png.data() + typeAt),
                                                          static_cast<uInt>(png.size() - typeAt))));
}

// An 8-bit RGB PNG, each row unfiltered, compressed for speed: a screen of flat colours stays small.
std::string pngOf(const std::vector<std::uint8_t>& rgb, std::uint32_t width, std::uint32_t height)
{
    const std::size_t rowBytes = std::size_t(width) * 3;
    std::string rows;
    rows.reserve((rowBytes + 1) * height);
    for (std::size_t row = 0; row < height; ++row) {
        rows.push_back('\0');
        rows.append(reinterpret_cast<const char*>(rgb.data() + row * rowBytes), rowBytes);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(rows.data()),
                  static_cast<uLong>(rows.size()), Z_BEST_SPEED) != Z_OK)
        return {};
    packed.resize(packedSize);

    std::string header;
    appendBigEndian(header, width);
    appendBigEndian(header, height);
    header.append({8, 2, 0, 0, 0}); // bit depth, RGB, deflate, no filtering ahead, not interlaced
    std::string png("\x89PNG\r\n\x1a\n");
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", packed);
    appendChunk(png, "IEND", {});
    return png;
}

bool write(const char* path, const void* bytes, std::size_t size)
{
    const std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path, "wb"), &std::fclose);
    return file && std::fwrite(bytes, 1, size, file.get()) == size && std::fflush(file.get()) == 0;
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
    const std::string_view path = argv[1];
    if (path.ends_with(".png")) {
        const std::string png = pngOf(rgb, screen->width_in_pixels, screen->height_in_pixels);
        if (png.empty() || !write(argv[1], png.data(), png.size()))
            return fail("the screenshot could not be written");
    } else if (!write(argv[1], rgb.data(), rgb.size())) {
        return fail("the frame could not be written");
    }
    return 0;
}
