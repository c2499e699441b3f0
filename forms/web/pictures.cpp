// SPDX-License-Identifier: MIT
// Pictures decoded by the browser from the files embedded in the program, each with its twin of
// twice the pixels for screens with more pixels to the page's pixel.
#include "forms/peer.h"
#include "forms/web/web.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

struct forms::peer::Raster {
    int image;         // the page's number for it and its twin
    int width, height; // of the picture, not the twin
};

namespace {

const String assets = "/assets/"; // where the program's files are in the page's memory (backend.cmake)

EM_ASYNC_JS(int, DecodeImage, (const char* path, bool bitmap), {
    return page.answer(() => page.decode(UTF8ToString(path), bitmap), 0);
});
EM_JS(int, ImageSize, (int image), { return page.imageSize(image); });

} // namespace

namespace forms::web {
int ImageOf(const TPicture& picture)
{
    const TPicture::Data* data = picture.data();
    return data && data->raster ? data->raster->image : 0;
}
} // namespace forms::web

namespace forms::peer {

std::string EmbeddedBytes(const String& name)
{
    if (name.empty() || name.find('/') != String::npos)
        return {};
    // Read in one piece with the system's calls: a stream would bring its locales into the
    // program the page downloads.
    const int file = open((assets + name).c_str(), O_RDONLY);
    if (file < 0)
        return {};
    std::string bytes;
    struct stat info;
    if (fstat(file, &info) == 0) {
        bytes.resize(size_t(info.st_size));
        if (read(file, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
            bytes.clear();
    }
    close(file);
    return bytes;
}

// A bitmap (its colour at the bottom-left pixel see-through where asked) or a JPEG, with its
// twin when there is one. The page decodes the embedded file the bytes were read from, and the
// program's other pictures with it (page.js).
std::shared_ptr<const Raster> Decode(const String& name, const std::string& bytes)
{
    const int image = DecodeImage((assets + name).c_str(), bytes.starts_with("BM"));
    if (!image)
        throw Exception("Invalid picture " + name);
    const int size = ImageSize(image);
    return std::make_shared<const Raster>(Raster{image, size & 0xFFFF, size >> 16});
}

Size RasterSize(const Raster& raster) { return {raster.width, raster.height}; }

} // namespace forms::peer
