// SPDX-License-Identifier: MIT
// Pictures decoded by the browser from the files embedded in the program, each with its twin of
// twice the pixels for screens with more pixels to the page's pixel.
#include "forms/peer.h"
#include "forms/web/web.h"

#include <fstream>
#include <iterator>

struct forms::peer::Raster {
    int image;         // the page's number for it and its twin
    int width, height; // of the picture, not the twin
};

namespace {

EM_ASYNC_JS(int, DecodeImage, (const char* bytes, int size, const char* twin, int twinSize, bool bitmap), {
    return await page.decode(HEAPU8.slice(bytes, bytes + size), HEAPU8.slice(twin, twin + twinSize), bitmap);
});
EM_JS(int, ImageSize, (int image), { return page.imageSize(image); });

// "board.jpg" -> "board@2x.jpg": the picture drawn with twice the pixels each way.
String TwinName(const String& name)
{
    const size_t dot = name.rfind('.');
    return dot == String::npos ? name + "@2x" : name.substr(0, dot) + "@2x" + name.substr(dot);
}

} // namespace

namespace forms::web {
int ImageOf(const TPicture& picture)
{
    const TPicture::Data* data = picture.data();
    return data && data->raster ? data->raster->image : 0;
}
} // namespace forms::web

namespace forms::peer {

// The program's files are in the page's memory, under /assets (backend.cmake).
std::string EmbeddedBytes(const String& name)
{
    if (name.empty() || name.find('/') != String::npos)
        return {};
    std::ifstream file("/assets/" + name, std::ios::binary);
    return file ? std::string(std::istreambuf_iterator<char>(file), {}) : std::string();
}

// A bitmap (its colour at the bottom-left pixel see-through where asked) or a JPEG; the twin,
// when there is one, decoded with it.
std::shared_ptr<const Raster> Decode(const String& name, const std::string& bytes)
{
    const std::string twin = EmbeddedBytes(TwinName(name));
    const bool bitmap = bytes.starts_with("BM");
    const int image = DecodeImage(bytes.data(), int(bytes.size()), twin.data(), int(twin.size()), bitmap);
    if (!image)
        throw Exception("Invalid picture " + name);
    const int size = ImageSize(image);
    return std::make_shared<const Raster>(Raster{image, size & 0xFFFF, size >> 16});
}

Size RasterSize(const Raster& raster) { return {raster.width, raster.height}; }

} // namespace forms::peer
