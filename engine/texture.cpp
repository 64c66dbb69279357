/*
 * Turns picture files into padded 32-bit surfaces, sends them to OpenGL when a draw needs them and
 * draws parts of them as textured quads. Header bytes are examined before SDL_image decodes
 * anything; the decoded picture is then converted, padded, colour-keyed and marked dirty. The
 * blits reduce their arguments to a scale, a pivot and a position for DrawQuad, which queues the
 * quad in an open batch or draws it at once, with Bind uploading a dirty picture beforehand. The
 * dirty flag ties pixels, upload and cached opacity answers together, so code that writes pixels
 * has to set it.
 */
#include "engine/texture.h"

#include <SDL/SDL.h>
#include <SDL/SDL_image.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/given_names.h"
#include "engine/log.h"
#include "engine/quad_batch.h"
#include "engine/screen.h"
#include "platform/pkio.h"
#include "platform/tfp_gl.h"

// Head of a doubly linked list threaded through next and prev; the constructor puts a texture in
// front and the destructor takes it out.
CPZTexture* g_TextureList = nullptr;

namespace {

// Red sits in the lowest byte, so on a little-endian machine a pixel lies in memory as R, G, B, A,
// the order PutPixel writes and Upload reads.
constexpr uint32_t kRedMask = 0x000000ffu;
constexpr uint32_t kGreenMask = 0x0000ff00u;
constexpr uint32_t kBlueMask = 0x00ff0000u;
constexpr uint32_t kAlphaMask = 0xff000000u;

// Null when SDL cannot allocate; the caller owns the surface and must check it.
SDL_Surface* NewRgbaSurface(int w, int h) {
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, kRedMask, kGreenMask, kBlueMask,
                                kAlphaMask);
}

// Copies the picture into the top-left corner of the padded area and fills
// the rest by repeating the last column, the last row and the last pixel.
void PadPixels(const uint8_t* src, int srcPitch, int w, int h, uint32_t* dst, int pitchWords,
               int pw, int ph) {
    // With h = 5 and ph = 8, rows 5 to 7 read row 4 again. Both w and h must be at least 1, since
    // from[w - 1] and row h - 1 are read. srcPitch counts bytes, pitchWords counts 32-bit pixels.
    for (int y = 0; y < ph; ++y) {
        const int sy = y < h ? y : h - 1;
        const uint32_t* from = reinterpret_cast<const uint32_t*>(src + size_t(sy) * srcPitch);
        uint32_t* row = dst + size_t(y) * pitchWords;
        memcpy(row, from, size_t(w) * 4);
        for (int x = w; x < pw; ++x)
            row[x] = from[w - 1];
    }
}

// Sides past this are refused before any decoder allocates for them.
constexpr int64_t kMaxPictureSide = 8192;
// 536870912 bytes, twice the 8192 * 8192 * 4 = 268435456 bytes of the largest allowed picture at
// 32 bits per pixel. The value still fits a 32-bit long.
constexpr long kMaxPictureFileBytes = 512L << 20;

// These four readers build numbers from single bytes, so neither the alignment of p nor the byte
// order of the machine matters. The caller checks that the bytes exist.
uint32_t Le16(const uint8_t* p) {
    return p[0] | p[1] << 8;
}
uint32_t Le32(const uint8_t* p) {
    return Le16(p) | Le16(p + 2) << 16;
}
uint32_t Be16(const uint8_t* p) {
    return p[0] << 8 | p[1];
}
uint32_t Be32(const uint8_t* p) {
    return Be16(p) << 16 | Be16(p + 2);
}

// Takes 64-bit sides so that an unsigned 32-bit value from a PNG header, such as 0xffffffff, stays
// a huge number instead of turning into -1.
bool SidesFit(int64_t w, int64_t h) {
    return w >= 1 && h >= 1 && w <= kMaxPictureSide && h <= kMaxPictureSide;
}

// What the header of a picture in a format with a signature says before it
// is decoded: not one of these formats, a header that fits its data, or one
// that claims sides past the limit or more pixel bytes than there are.
enum class Header { Unknown, Fits, Bad };

// The 26 bytes reach the end of the short 12-byte info header, whose last field read is the depth
// at 24. The longer header needs 34, because its compression field ends there.
Header CheckBmp(const uint8_t* p, size_t n) {
    if (n < 26)
        return Header::Bad;
    const uint64_t offset = Le32(p + 10);
    const uint32_t infoSize = Le32(p + 14);
    int64_t w, h;
    uint32_t bpp, compression = 0;
    if (infoSize == 12) {
        w = Le16(p + 18);
        h = Le16(p + 20);
        bpp = Le16(p + 24);
    } else {
        if (n < 34)
            return Header::Bad;
        // Both sides are signed here. Widening to 64 bits first lets the most negative height be
        // negated without overflow.
        w = static_cast<int32_t>(Le32(p + 18));
        h = static_cast<int32_t>(Le32(p + 22));
        bpp = Le16(p + 28);
        compression = Le32(p + 30);
    }
    if (h < 0)
        h = -h; // top-down rows
    if (!SidesFit(w, h))
        return Header::Bad;
    // The decoder builds a surface of any depth it is given and crashes
    // converting the ones no format has.
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return Header::Bad;
    if (compression == 0 || compression == 3) {
        // Rows are padded to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 =
        // 3 words, 12 bytes. Only the two compression values with rows of fixed length can be
        // measured this way; other values pass on their sides alone.
        const uint64_t rowBytes = (uint64_t(w) * bpp + 31) / 32 * 4;
        // The offset is compared with n first, since n - offset would wrap around for an offset
        // past the end.
        if (offset > n || rowBytes * uint64_t(h) > n - offset)
            return Header::Bad;
    }
    return Header::Fits;
}

// Behind the 8-byte signature come a 4-byte chunk length, the chunk name at 12, then width at 16
// and height at 20, both big-endian; hence 24 bytes.
Header CheckPng(const uint8_t* p, size_t n) {
    if (n < 24 || memcmp(p + 12, "IHDR", 4) != 0)
        return Header::Bad;
    return SidesFit(Be32(p + 16), Be32(p + 20)) ? Header::Fits : Header::Bad;
}

// Walks the marker segments from just behind the two start bytes until a frame header gives the
// sides. Each turn either returns or moves i forward, so the walk ends, and data that runs out
// first counts as bad.
Header CheckJpeg(const uint8_t* p, size_t n) {
    size_t i = 2;
    while (i + 1 < n) {
        if (p[i] != 0xff)
            return Header::Bad;
        const uint8_t marker = p[i + 1];
        if (marker == 0xff) {
            ++i; // fill byte
            continue;
        }
        // These markers stand alone with no length field, so only their own two bytes are skipped.
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
            i += 2;
            continue;
        }
        if (i + 4 > n)
            return Header::Bad;
        const size_t length = Be16(p + i + 2);
        // The range 0xc0 to 0xcf holds the frame headers, except for 0xc4, 0xc8 and 0xcc, which
        // carry other things and are skipped by length.
        const bool frame =
            marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame) {
            if (length < 8 || i + 9 > n)
                return Header::Bad;
            // Height is stored before width, at 5 and 7 from the marker, which is why the
            // arguments look swapped.
            return SidesFit(Be16(p + i + 7), Be16(p + i + 5)) ? Header::Fits : Header::Bad;
        }
        if (marker == 0xda || marker == 0xd9 || length < 2)
            return Header::Bad; // scan data or the end before any frame header
        // The length counts its own two bytes but not the marker's, so a segment of length 16
        // moves i by 18. Lengths below 2 were refused above.
        i += 2 + length;
    }
    return Header::Bad;
}

// The size test in each condition comes before the bytes are read, so short or empty data ends as
// Unknown.
Header CheckHeader(const uint8_t* p, size_t n) {
    if (n >= 2 && p[0] == 'B' && p[1] == 'M')
        return CheckBmp(p, n);
    if (n >= 8 && memcmp(p, "\x89PNG\r\n\x1a\n", 8) == 0)
        return CheckPng(p, n);
    if (n >= 3 && p[0] == 0xff && p[1] == 0xd8 && p[2] == 0xff)
        return CheckJpeg(p, n);
    return Header::Unknown;
}

// A TGA (it has no signature) whose sides fit and whose data holds every
// pixel: the decoder would invent the missing ones.
bool TgaFits(const uint8_t* p, size_t n) {
    // 18 bytes is the fixed header; the identification text of p[0] bytes and the colour map
    // follow it, and pixel data starts after both.
    if (n < 18)
        return false;
    const uint32_t type = p[2];
    const uint64_t w = Le16(p + 12), h = Le16(p + 14);
    // Bits are rounded up to whole bytes, so 15 bits per pixel take 2.
    const uint64_t pixelBytes = (uint64_t(p[16]) + 7) / 8;
    const uint64_t mapBytes = p[1] ? Le16(p + 5) * ((uint64_t(p[7]) + 7) / 8) : 0;
    if (!SidesFit(w, h) || pixelBytes == 0)
        return false;
    uint64_t pos = 18 + uint64_t(p[0]) + mapBytes;
    if (pos > n)
        return false;
    const uint64_t pixels = w * h;
    // Uncompressed types: the size follows from the sides alone. With sides up to 8192 and at most
    // 32 bytes per pixel the product cannot overflow 64 bits.
    if (type == 1 || type == 2 || type == 3)
        return pixels * pixelBytes <= n - pos;
    if (type != 9 && type != 10 && type != 11)
        return false;
    // Run-length types have to be walked packet by packet. The low seven bits plus one give the
    // pixel count and the top bit means one stored value is repeated: 0x83 covers 4 pixels with
    // one value, 0x03 covers 4 with four. Every packet uses up at least a byte, so the loop cannot
    // outlast the data.
    for (uint64_t done = 0; done < pixels;) {
        if (pos >= n)
            return false;
        const uint8_t packet = p[pos++];
        const uint64_t count = (packet & 0x7f) + 1u;
        pos += packet & 0x80 ? pixelBytes : count * pixelBytes;
        if (pos > n)
            return false;
        done += count;
    }
    return true;
}

// Zero stands for failure, also when the OpenGL entry point was not loaded; callers test for it.
unsigned int GenerateName() {
    if (!glGenTextures)
        return 0;
    GLuint name = 0;
    glGenTextures(1, &name);
    return name;
}

// The size of the drawn part, taken from the picture and not from its padding. A rectangle is not
// clamped or ordered, so the result can be zero or negative.
void SideSize(const CPZTexture* t, const CPZRect* source, int& w, int& h) {
    if (source) {
        w = source->right - source->left;
        h = source->bottom - source->top;
    } else {
        w = t->imageW;
        h = t->imageH;
    }
}

} // namespace

// next takes the old head in the initialiser list, before the body makes this texture the new
// head.
CPZTexture::CPZTexture()
    : surface(nullptr), glName(0), dirty(true), imageW(0), imageH(0), paddedW(0), paddedH(0),
      uploadedW(0), uploadedH(0), next(g_TextureList), prev(nullptr), lockCount(0), fileKey(0),
      keepPixels(false), keyedAlpha(false) {
    if (g_TextureList)
        g_TextureList->prev = this;
    g_TextureList = this;
}

// Free runs first, so that the name and surface are gone before the texture leaves the list.
// Without a predecessor the head moves on, but only if it really is this texture.
CPZTexture::~CPZTexture() {
    Free();
    if (prev)
        prev->next = next;
    else if (g_TextureList == this)
        g_TextureList = next;
    if (next)
        next->prev = prev;
}

// Swapping with an empty vector gives the memory back, which clear() would not. The sides and the
// dirty flag keep their old values, so Loaded() and not imageW tells whether a picture is held.
void CPZTexture::Free() {
    ReleaseGLName();
    std::vector<uint64_t>().swap(opaqueBits);
    opaqueRects.clear();
    if (surface) {
        while (lockCount > 0)
            Unlock();
        SDL_FreeSurface(surface);
        surface = nullptr;
    }
    lockCount = 0;
    std::vector<uint8_t>().swap(fileData);
    keepPixels = false;
}

bool CPZTexture::EnsurePixels() {
    if (surface)
        return true;
    if (fileData.empty())
        return false;
    // The same pixels as before: what was uploaded stays valid.
    const bool wasDirty = dirty;
    const int w = uploadedW, h = uploadedH;
    // Decode is called directly because LoadPixels would free the very bytes being read. When it
    // fails the bytes are dropped, so Loaded() turns false and later calls do not decode in vain.
    if (Decode(fileData.data(), fileData.size(), "(kept file)", fileKey) != 0) {
        std::vector<uint8_t>().swap(fileData);
        return false;
    }
    // Decode marks the picture dirty and zeroes the uploaded sides; putting the old values back
    // avoids an upload that would change nothing.
    dirty = wasDirty;
    uploadedW = w;
    uploadedH = h;
    return true;
}

// The former picture is gone even when this fails. A 300 x 200 picture gets a 512 x 256 surface,
// while imageW and imageH keep 300 and 200.
int CPZTexture::Create(int w, int h) {
    Free();
    int pw = w, ph = h;
    RoundUpPowerOfTwo(pw, ph);
    surface = w > 0 && h > 0 ? NewRgbaSurface(pw, ph) : nullptr;
    if (!surface) {
        LogError("CPZTexture::Create: Unable to create texture %i x %i", w, h);
        return PZ_FAIL;
    }
    SDL_FillRect(surface, nullptr, 0);
    imageW = w;
    imageH = h;
    paddedW = pw;
    paddedH = ph;
    glName = GenerateName();
    if (!glName) {
        SDL_FreeSurface(surface);
        surface = nullptr;
        LogError("CPZTexture::Create: Unable to generated OpenGL texture.");
        return PZ_FAIL;
    }
    dirty = true;
    uploadedW = uploadedH = 0;
    return 0;
}

int CPZTexture::Load(const char* path, uint32_t colourKey) {
    Free();
    if (path && !GivenNameAllowed(path))
        return PZ_FAIL;
    FILE* f = pkio_fopen(path, "rb");
    if (!f) {
        LogError("CPZTexture :: Load: Unable to open file \"%s\"", path);
        return PZ_FAIL;
    }
    long size = -1;
    if (pkio_fseek(f, 0, SEEK_END) == 0)
        size = pkio_ftell(f);
    if (size < 0 || pkio_fseek(f, 0, SEEK_SET) != 0) {
        pkio_fclose(f);
        return PZ_FAIL;
    }
    // Far more than the largest picture of the allowed sides could need.
    if (size > kMaxPictureFileBytes) {
        pkio_fclose(f);
        LogError("CPZTexture::Load: Unable to load texture from file %s", path);
        return PZ_FAIL;
    }
    // The extra byte keeps the buffer non-empty for a file of length zero. Only the bytes actually
    // read are passed on.
    std::vector<uint8_t> data(size_t(size) + 1);
    const size_t got = pkio_fread(data.data(), 1, size_t(size), f);
    pkio_fclose(f);
    // LoadPixels begins with Free, which empties fileData, so the bytes can be stored in the
    // texture only after this call.
    if (LoadPixels(data.data(), got, path, colourKey) != 0)
        return PZ_FAIL;
    // The pixels go until the first upload or reader when the file is the
    // smaller of the two.
    if (got < size_t(surface->pitch) * surface->h) {
        // Cuts off the spare byte and anything a short read left unfilled. A 256 x 256 picture
        // takes 262144 bytes as pixels, so a file of 40000 bytes is kept in their place.
        data.resize(got);
        data.shrink_to_fit();
        fileData.swap(data);
        fileKey = colourKey;
        SDL_FreeSurface(surface);
        surface = nullptr;
    }
    glName = GenerateName();
    if (!glName) {
        // Free also drops the file's bytes, so a failed load leaves nothing that Loaded() would
        // count as a picture.
        Free();
        LogError("CPZTexture::Create: Unable to generated OpenGL texture.");
        return PZ_FAIL;
    }
    dirty = true;
    uploadedW = uploadedH = 0;
    return 0;
}

// The data must not belong to this texture, since Free runs before it is read. No GL name is made
// here; CreateGLName does that later.
int CPZTexture::LoadPixels(const void* data, size_t size, const char* path, uint32_t colourKey) {
    Free();
    return Decode(data, size, path, colourKey);
}

// Expects surface to be null, as it overwrites the pointer without freeing: LoadPixels frees first
// and EnsurePixels comes here only without a surface. The data stays the caller's, and on failure
// no member but surface is touched.
int CPZTexture::Decode(const void* data, size_t size, const char* path, uint32_t colourKey) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // SDL takes the size as an int, so anything larger is refused before the cast.
    const Header header = size > 0x7fffffff ? Header::Bad : CheckHeader(bytes, size);
    SDL_RWops* rw =
        header != Header::Bad ? SDL_RWFromConstMem(data, static_cast<int>(size)) : nullptr;
    SDL_Surface* image = rw ? IMG_Load_RW(rw, 0) : nullptr;
    // The general loader goes by signatures, which a TGA lacks, so that decoder is tried by name
    // and only on data that passed TgaFits. The stream is rewound because the first attempt may
    // have moved it.
    if (rw && !image && header == Header::Unknown && TgaFits(bytes, size)) {
        SDL_RWseek(rw, 0, RW_SEEK_SET);
        image = IMG_LoadTGA_RW(rw);
    }
    if (rw)
        SDL_RWclose(rw);
    // Formats that CheckHeader does not know reach the decoder unmeasured, so their sides are
    // tested here.
    if (image && !SidesFit(image->w, image->h)) {
        SDL_FreeSurface(image);
        image = nullptr;
    }
    if (!image) {
        LogError("CPZTexture::Load: Unable to load texture from file %s", path);
        return PZ_FAIL;
    }
    const int w = image->w, h = image->h;
    // Noted before the conversion, since the converted surface has an alpha channel in every case.
    const bool hasAlpha = image->format->Amask != 0;

    // This one-pixel surface exists only to lend its pixel format to the conversion.
    SDL_Surface* format = NewRgbaSurface(1, 1);
    SDL_Surface* rgba = format ? SDL_ConvertSurface(image, format->format, SDL_SWSURFACE) : nullptr;
    if (format)
        SDL_FreeSurface(format);
    SDL_FreeSurface(image);
    if (!rgba || w < 1 || h < 1) {
        LogError("CPZTexture::Create: Unable to create texture from file %s (%s)", path,
                 SDL_GetError());
        if (rgba)
            SDL_FreeSurface(rgba);
        return PZ_FAIL;
    }

    int pw = w, ph = h;
    RoundUpPowerOfTwo(pw, ph);
    surface = NewRgbaSurface(pw, ph);
    if (!surface) {
        SDL_FreeSurface(rgba);
        LogError("CPZTexture::Create: Unable to create texture from file %s (%s)", path,
                 SDL_GetError());
        return PZ_FAIL;
    }
    SDL_LockSurface(rgba);
    SDL_LockSurface(surface);
    uint32_t* dst = static_cast<uint32_t*>(surface->pixels);
    const int pitchWords = surface->pitch / 4;
    PadPixels(static_cast<const uint8_t*>(rgba->pixels), rgba->pitch, w, h, dst, pitchWords, pw,
              ph);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    // Pictures with their own alpha ignore the colour key. The loop covers the padding too, so
    // copies of a keyed edge pixel also become transparent. With key 0xff00ff the pixel 0xffff00ff
    // turns to 0; clearing its colour as well keeps the key colour out of linear filtering.
    if (!hasAlpha) {
        const uint32_t key = colourKey & 0xffffffu;
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x) {
                uint32_t& p = dst[size_t(y) * pitchWords + x];
                p |= kAlphaMask;
                if ((p & 0xffffffu) == key)
                    p = 0;
            }
    }
    SDL_UnlockSurface(surface);
    imageW = w;
    imageH = h;
    paddedW = pw;
    paddedH = ph;
    dirty = true;
    uploadedW = uploadedH = 0;
    return 0;
}

// The batch is told to forget the texture before the name is deleted. The pixels or file bytes
// stay, so CreateGLName can restore the picture afterwards.
void CPZTexture::ReleaseGLName() {
    CPZQuadBatch::Forget(this);
    if (glName && glDeleteTextures) {
        GLuint name = glName;
        glDeleteTextures(1, &name);
    }
    glName = 0;
}

void CPZTexture::CreateGLName() {
    if (!Loaded() || glName)
        return;
    glName = GenerateName();
    if (!glName) {
        LogError("CPZTexture::Create: Unable to generate OpenGL texture.");
        return;
    }
    // A new name has no image yet, so the next Bind has to upload.
    dirty = true;
}

void CPZTexture::Bind() {
    // Binding comes first because Upload works on whatever texture is bound. If the pixels cannot
    // be had or locked, dirty stays set and a later Bind tries again.
    glBindTexture(GL_TEXTURE_2D, glName);
    if (!dirty || !EnsurePixels())
        return;
    if (SDL_LockSurface(surface) != 0)
        return;
    const int pitch = surface->pitch;
    // The largest alignment that divides the pitch: a surface 1 pixel wide has a pitch of 4 and
    // gets 4, one of 2 pixels has 8 and gets 8. Upload derives the row length from it.
    const int alignment = pitch % 8 == 0 ? 8 : pitch % 4 == 0 ? 4 : pitch % 2 == 0 ? 2 : 1;
    Upload(surface->w, surface->h, alignment, true, surface->pixels);
    dirty = false;
    // The opacity bits and answers describe the pixels before the change, so they are dropped and
    // worked out again on request.
    std::vector<uint64_t>().swap(opaqueBits);
    opaqueRects.clear();
    uploadedW = surface->w;
    uploadedH = surface->h;
    SDL_UnlockSurface(surface);
    // Only pixels that can be decoded again, that nobody has read or written and that are not
    // locked may go.
    if (!fileData.empty() && !keepPixels && lockCount == 0) {
        SDL_FreeSurface(surface);
        surface = nullptr;
    }
}

// A limit below 1, as when the query gave nothing, is taken as 64. Otherwise a side of 100 becomes
// 128 and one of 80 becomes 64, each then cut to the limit.
void CPZTexture::UploadSize(int w, int h, int maxSize, int& targetW, int& targetH) {
    if (maxSize < 1)
        maxSize = 64;
    targetW = NearestPowerOfTwo(w < 1 ? 1 : w);
    targetH = NearestPowerOfTwo(h < 1 ? 1 : h);
    if (targetW > maxSize)
        targetW = maxSize;
    if (targetH > maxSize)
        targetH = maxSize;
}

// Rows of pixels must be w * components bytes rounded up to alignment, since no pitch is passed.
// The texture to fill has to be bound already.
void CPZTexture::Upload(int w, int h, int alignment, bool withAlpha, const void* pixels) {
    const int components = withAlpha ? 4 : 3;
    const GLenum format = withAlpha ? GL_RGBA : GL_RGB;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    int tw, th;
    UploadSize(w, h, maxSize, tw, th);

    // gluScaleImage reads its input by the unpack settings and writes its output by the pack
    // settings, so both sets are given the same alignment and no offsets.
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);

    std::vector<uint8_t> scaled;
    const void* data = pixels;
    if (tw != w || th != h) {
        // Scaled rows are padded the same way: one pixel of 3 bytes under alignment 4 takes 4
        // bytes.
        const size_t row = (size_t(tw) * components + alignment - 1) / alignment * alignment;
        scaled.resize(row * th);
        // A failure is logged and the upload still goes ahead; without the function the picture
        // sent is the zero-filled buffer.
        GLint err = gluScaleImage ? gluScaleImage(format, w, h, GL_UNSIGNED_BYTE, pixels, tw, th,
                                                  GL_UNSIGNED_BYTE, scaled.data())
                                  : GLU_INVALID_OPERATION;
        if (err != 0) {
            const GLubyte* text = gluErrorString ? gluErrorString(err) : nullptr;
            Log("CPZTexture: gluScaleImage() failed (%s)",
                text ? reinterpret_cast<const char*>(text) : "");
        }
        data = scaled.data();
    }
    // No mipmaps are sent, so the minifying filter must be one that needs none. Clamping stops
    // filtering at an edge from picking up texels of the opposite side.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The texels reach the driver in B, G, R, A order, the window's own: a
    // software rasterizer samples such textures on its span path.
    static std::vector<uint8_t> bgra;
    // The buffer is static and keeps its memory between uploads; all calls share it, so two must
    // not run at the same time.
    bgra.resize(size_t(tw) * th * 4);
    const size_t row = (size_t(tw) * components + alignment - 1) / alignment * alignment;
    for (int y = 0; y < th; ++y) {
        const uint8_t* s = static_cast<const uint8_t*>(data) + row * y;
        uint8_t* d = bgra.data() + size_t(tw) * 4 * y;
        for (int x = 0; x < tw; ++x, s += components, d += 4) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            d[3] = components == 4 ? s[3] : 0xff;
        }
    }
    // The reordered rows are tightly packed 4-byte texels, so 4 fits at every width; the caller's
    // alignment is put back afterwards.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tw, th, 0, GL_BGRA, GL_UNSIGNED_BYTE, bgra.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

int CPZTexture::Lock() {
    if (!EnsurePixels() || SDL_LockSurface(surface) != 0)
        return -1;
    // Stays set after Unlock, until Free: changed pixels exist only in the surface, and decoding
    // the file again would lose them.
    keepPixels = true;
    return ++lockCount;
}

// A call without a matching Lock changes nothing and returns the count as it is.
int CPZTexture::Unlock() {
    if (!surface || lockCount < 1)
        return lockCount;
    SDL_UnlockSurface(surface);
    return --lockCount;
}

uint32_t CPZTexture::GetPixel(int x, int y, bool lock) {
    if (!EnsurePixels())
        return 0;
    keepPixels = true;
    // The limits are those of the padded surface, so pixels in the padding can be read as well.
    if (x < 0 || y < 0 || x >= surface->w || y >= surface->h)
        return 0;
    if (lock && Lock() < 0)
        return 0;
    uint32_t p = 0;
    if (surface->pixels)
        p = *reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                               size_t(y) * surface->pitch + size_t(x) * 4);
    if (lock)
        Unlock();
    return p;
}

// Does not mark the texture dirty; the caller does so once its changes are complete, as CopyPixels
// does. Pass lock as false only while holding a lock.
int CPZTexture::PutPixel(int x, int y, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha,
                         bool lock) {
    if (!EnsurePixels())
        return PZ_FAIL;
    keepPixels = true;
    if (x < 0 || y < 0 || x >= surface->w || y >= surface->h)
        return PZ_FAIL;
    if (lock && Lock() < 0) {
        LogError("CPZTexture::PutPixel: Unable to lock texture (pos = %i, &i)", x);
        return PZ_FAIL;
    }
    uint8_t* p =
        static_cast<uint8_t*>(surface->pixels) + size_t(y) * surface->pitch + size_t(x) * 4;
    p[0] = red;
    p[1] = green;
    p[2] = blue;
    p[3] = alpha;
    if (lock)
        Unlock();
    return 0;
}

int CPZTexture::CopyPixels(CPZTexture* source, CPZTexture* target, int dx, int dy) {
    if (!source || !target || source->Lock() < 0)
        return PZ_FAIL;
    // If the target cannot be locked, the source's lock is given back, so the counts stay
    // balanced.
    if (target->Lock() < 0) {
        source->Unlock();
        return PZ_FAIL;
    }
    // Only the far edges are tested here. For a negative dx such as -2, PutPixel refuses columns 0
    // and 1 and column 2 lands on 0. A pixel with any alpha above 0 replaces the target's, without
    // blending.
    for (int y = 0; y < source->imageH && y + dy < target->imageH; ++y)
        for (int x = 0; x < source->imageW && x + dx < target->imageW; ++x) {
            const uint32_t p = source->GetPixel(x, y, false);
            if (p & kAlphaMask)
                target->PutPixel(x + dx, y + dy, p & 0xff, (p >> 8) & 0xff, (p >> 16) & 0xff,
                                 p >> 24, false);
        }
    target->Unlock();
    source->Unlock();
    target->dirty = true;
    return 0;
}

int CPZTexture::Blt(const CPZRect* target, const CPZRect* source, uint32_t colour, int flags) {
    if (!g_Screen || !g_Screen->renderer)
        return 0;
    if (!target) {
        const float position[2] = {0.0f, 0.0f};
        return g_Screen->renderer->DrawQuad(this, source, nullptr, nullptr, 0.0f, position, colour);
    }
    int sw, sh;
    SideSize(this, source, sw, sh);
    // Only avoids a division by zero; BuildQuad measures the source again, so the quad still has
    // no area.
    if (sw == 0)
        sw = 1;
    if (sh == 0)
        sh = 1;
    float scale[2] = {float(target->right - target->left) / sw,
                      float(target->bottom - target->top) / sh};
    float position[2] = {float(target->left), float(target->top)};
    // A mirrored quad starts at the far edge and runs backwards: for a target from 10 to 74,
    // position is 74 and the width -64, which covers the same columns.
    if (flags & PZ_FLIP_H) {
        scale[0] = -scale[0];
        position[0] = float(target->right);
    }
    if (flags & PZ_FLIP_V) {
        scale[1] = -scale[1];
        position[1] = float(target->bottom);
    }
    return g_Screen->renderer->DrawQuad(this, source, scale, nullptr, 0.0f, position, colour);
}

int CPZTexture::Blt(const int (&target)[4], const CPZRect* source, uint32_t colour, int flags) {
    const CPZRect r = {target[0], target[1], target[2], target[3]};
    return Blt(&r, source, colour, flags);
}

int CPZTexture::BltAt(int x, int y, const CPZRect* source, uint32_t colour, int flags) {
    int sw, sh;
    SideSize(this, source, sw, sh);
    const CPZRect r = {x, y, x + sw, y + sh};
    return Blt(&r, source, colour, flags);
}

int CPZTexture::BltScaled(int x, int y, const CPZRect* source, float scale, uint32_t colour,
                          int flags) {
    return BltScaledXY(x, y, source, scale, scale, colour, flags);
}

int CPZTexture::BltScaledXY(int x, int y, const CPZRect* source, float scaleX, float scaleY,
                            uint32_t colour, int flags) {
    int sw, sh;
    SideSize(this, source, sw, sh);
    // The scaled size is cut to whole pixels: 33 wide at 0.5 gives 16, and Blt then works with 16
    // / 33 as its scale.
    const CPZRect r = {x, y, x + static_cast<int>(sw * scaleX), y + static_cast<int>(sh * scaleY)};
    return Blt(&r, source, colour, flags);
}

// Mirroring negates the scale and the pivot on that axis and moves the
// position to the far edge, so the picture keeps its rectangle and the pivot
// stays on the same point of the picture.
int CPZTexture::BltRotated(int x, int y, const CPZRect* source, float scaleX, float scaleY,
                           float angle, const float* pivot, uint32_t colour, int flags) {
    if (!g_Screen || !g_Screen->renderer)
        return 0;
    int sw, sh;
    SideSize(this, source, sw, sh);
    float p[2] = {0.0f, 0.0f};
    if (pivot) {
        p[0] = pivot[0];
        p[1] = pivot[1];
    } else if (source) {
        p[0] = sw * 0.5f;
        p[1] = sh * 0.5f;
    }
    float scale[2] = {scaleX, scaleY};
    float position[2] = {float(x), float(y)};
    // BuildQuad turns corners that are already scaled, so the pivot has to be scaled too.
    float local[2] = {p[0] * scaleX, p[1] * scaleY};
    // For a part 40 wide at x = 100, scale 1 and pivot 10, position becomes 140 and the pivot -10,
    // so it turns about 130, where picture column 10 now appears.
    if (flags & PZ_FLIP_H) {
        scale[0] = -scaleX;
        local[0] = -local[0];
        position[0] += sw * scaleX;
    }
    if (flags & PZ_FLIP_V) {
        scale[1] = -scaleY;
        local[1] = -local[1];
        position[1] += sh * scaleY;
    }
    return g_Screen->renderer->DrawQuad(this, source, scale, local, angle, position, colour);
}

int CPZTexture::NearestPowerOfTwo(int n) {
    if (n <= 1)
        return 1;
    int lower = 1;
    // Comparing with n / 2 keeps lower from ever passing n, so doubling cannot overflow. It ends
    // as the largest power of two not above n.
    while (lower <= n / 2)
        lower *= 2;
    if (lower == n)
        return n;
    // Computed in 64 bits because doubling 2^30 would overflow an int. Between 64 and 128 the
    // midpoint is 96: 96 itself gives 64, 97 gives 128.
    const long long upper = 2LL * lower;
    return n > (lower + upper) / 2 ? static_cast<int>(upper) : lower;
}

// The nearest power can lie below the side and is then doubled: 300 gives 256, then 512, while 400
// gives 512 at once. Sides below 1 become 1.
void CPZTexture::RoundUpPowerOfTwo(int& w, int& h) {
    int pw = NearestPowerOfTwo(w);
    int ph = NearestPowerOfTwo(h);
    if (pw < w)
        pw *= 2;
    if (ph < h)
        ph *= 2;
    w = pw;
    h = ph;
}

void CPZTexture::BuildOpaqueBits() {
    const int w = surface->w, h = surface->h;
    // The additional word keeps the vector from being empty, as emptiness means not built yet. If
    // locking fails, all bits stay 0 and nothing counts as opaque.
    opaqueBits.assign((size_t(w) * h + 63) / 64 + 1, 0);
    keyedAlpha = false;
    if (SDL_LockSurface(surface) != 0)
        return;
    keyedAlpha = true;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row =
            static_cast<const uint8_t*>(surface->pixels) + size_t(y) * surface->pitch;
        for (int x = 0; x < w; ++x) {
            const uint8_t alpha = row[size_t(x) * 4 + 3];
            if (alpha == 0xff) {
                // Bits run row after row without gaps: in a picture 256 wide, x = 5 and y = 1 give
                // i = 261, bit 5 of word 4.
                const size_t i = size_t(y) * w + x;
                opaqueBits[i / 64] |= uint64_t(1) << (i % 64);
            } else if (alpha != 0) {
                keyedAlpha = false;
            }
        }
    }
    SDL_UnlockSurface(surface);
}

bool CPZTexture::EnsureOpaqueBits() {
    if (!opaqueBits.empty())
        return true;
    const bool had = surface != nullptr;
    if (!EnsurePixels())
        return false;
    BuildOpaqueBits();
    // Pixels decoded only to look at them go again, as after an upload.
    if (!had && !dirty && !fileData.empty() && !keepPixels && lockCount == 0) {
        // A dirty texture keeps its pixels, since the coming upload would have to decode them
        // again.
        SDL_FreeSurface(surface);
        surface = nullptr;
    }
    return true;
}

bool CPZTexture::KeyedAlpha() {
    return EnsureOpaqueBits() && keyedAlpha;
}

bool CPZTexture::OpaqueRect(const CPZRect* source) {
    CPZRect r = source ? *source : CPZRect{0, 0, imageW, imageH};
    // The four edges share one 64-bit key of 16 bits each. The lookup comes before
    // EnsureOpaqueBits, so a repeated question never decodes the picture.
    const uint64_t key = uint64_t(uint16_t(r.left)) | uint64_t(uint16_t(r.top)) << 16 |
                         uint64_t(uint16_t(r.right)) << 32 | uint64_t(uint16_t(r.bottom)) << 48;
    const auto known = opaqueRects.find(key);
    if (known != opaqueRects.end())
        return known->second;
    if (!EnsureOpaqueBits())
        return false;
    const int w = paddedW, h = paddedH;
    bool opaque = r.left < r.right && r.top < r.bottom && size_t(w) * h <= opaqueBits.size() * 64;
    // Widens the rectangle by one pixel on each side, within the padded picture: columns 10 to 20
    // (exclusive) test 9 to 20 inclusive. At the picture's edge this takes in the padding.
    const int x0 = r.left - 1 < 0 ? 0 : r.left - 1, y0 = r.top - 1 < 0 ? 0 : r.top - 1;
    const int x1 = r.right + 1 > w ? w : r.right + 1, y1 = r.bottom + 1 > h ? h : r.bottom + 1;
    if (r.left < 0 || r.top < 0 || r.right > w || r.bottom > h)
        opaque = false;
    for (int y = y0; opaque && y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const size_t i = size_t(y) * w + x;
            if (!(opaqueBits[i / 64] >> (i % 64) & 1)) {
                opaque = false;
                break;
            }
        }
    opaqueRects.emplace(key, opaque);
    return opaque;
}

void CPZRenderer::BuildQuad(const CPZTexture* texture, const CPZRect* source, const float* scale,
                            const float* pivot, float angle, const float* position,
                            CPZQuadVertex out[4]) {
    const float sx = scale ? scale[0] : 1.0f;
    const float sy = scale ? scale[1] : 1.0f;
    int sw, sh;
    SideSize(texture, source, sw, sh);
    const float W = sw * sx, H = sh * sy;
    // Strip order: top-right, top-left, bottom-right, bottom-left.
    float corners[4][2] = {{W, 0.0f}, {0.0f, 0.0f}, {W, H}, {0.0f, H}};
    // The corners are relative to position, and so is the pivot. At an angle of pi / 2 a corner
    // one unit right of the pivot moves to one unit less in y.
    if (pivot && angle != 0.0f) {
        const float s = std::sin(angle), c = std::cos(angle);
        for (auto& k : corners) {
            const float ox = k[0] - pivot[0], oy = k[1] - pivot[1];
            k[0] = pivot[0] + ox * c + oy * s;
            k[1] = pivot[1] - ox * s + oy * c;
        }
    }
    // Texture coordinates are fractions of the padded sides: a picture 300 wide in 512 ends at 300
    // / 512 = 0.586. They stay right when Upload has shrunk the texture.
    const float pw = texture->paddedW > 0 ? float(texture->paddedW) : 1.0f;
    const float ph = texture->paddedH > 0 ? float(texture->paddedH) : 1.0f;
    float uL, uR, vT, vB;
    if (source) {
        uL = source->left / pw;
        uR = source->right / pw;
        vT = source->top / ph;
        vB = source->bottom / ph;
    } else {
        uL = vT = 0.0f;
        uR = texture->imageW / pw;
        vB = texture->imageH / ph;
    }
    const float us[4] = {uR, uL, uR, uL};
    const float vs[4] = {vT, vT, vB, vB};
    for (int i = 0; i < 4; ++i)
        out[i] = {corners[i][0] + position[0], corners[i][1] + position[1], us[i], vs[i]};
}

int CPZRenderer::DrawQuad(CPZTexture* texture, const CPZRect* source, const float* scale,
                          const float* pivot, float angle, const float* position, uint32_t colour) {
    if (!texture)
        return 0;
    CPZQuadVertex v[4];
    if (CPZQuadBatch::Open()) {
        // A changed picture is uploaded before its opacity is looked at; the
        // quads queued so far are drawn with what they were given.
        if (texture->dirty) {
            // The flush has to come before Bind, which replaces the texture's image and clears its
            // opacity answers.
            CPZQuadBatch::Flush();
            texture->Bind();
        }
        BuildQuad(texture, source, scale, pivot, angle, position, v);
        // A translucent colour or additive blending lets the background through whatever the
        // picture's alpha is, so neither opacity question is asked then.
        const bool solid = colour >> 24 == 0xff && !CPZQuadBatch::BlendAdditive();
        const bool opaque = solid && texture->OpaqueRect(source);
        const bool exact = CPZQuadBatch::Exact(texture, v);
        // Asked last and only when the other tests leave it open, because it may have to scan the
        // whole picture.
        const bool keyed = solid && !opaque && exact && texture->KeyedAlpha();
        CPZQuadBatch::Add(texture, v, colour, opaque, exact, keyed);
        return 0;
    }
    // Binding and uploading must be finished before glBegin, as OpenGL does not allow them inside
    // the begin and end pair.
    texture->Bind();
    CPZScreen::ClearIfPending();
    CPZQuadBatch::NoteSingleQuad();
    BuildQuad(texture, source, scale, pivot, angle, position, v);
    // Takes the bytes from the lowest up: 0x80ff0000 is red 0, green 0, blue 255, alpha 128.
    glColor4ub(colour & 0xff, (colour >> 8) & 0xff, (colour >> 16) & 0xff, colour >> 24);
    glBegin(GL_TRIANGLE_STRIP);
    for (const auto& k : v) {
        glTexCoord2f(k.u, k.v);
        glVertex2f(k.x, k.y);
    }
    glEnd();
    return 0;
}
