// Pictures the game draws: an RGBA image with power-of-two sides plus its
// OpenGL texture, uploaded lazily on the first draw after a change. Every blit
// of the program ends in the renderer's one textured quad.
// A picture read from a file keeps the file's bytes instead of its pixels
// while no one reads or writes them: the pixels are decoded again for an
// upload and let go after it, and kept from the first Lock, GetPixel or
// PutPixel on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

struct SDL_Surface;

// Left, top, right, bottom in pixels.
struct CPZRect {
    int left, top, right, bottom;
};

// Mirror flags of the blits.
constexpr int PZ_FLIP_H = 2;
constexpr int PZ_FLIP_V = 4;

// Colour key that picture callers pass (magenta, 0xBBGGRR).
constexpr uint32_t PZ_COLOUR_KEY = 0xff00ffu;

class CPZTexture {
public:
    CPZTexture();
    ~CPZTexture();
    CPZTexture(const CPZTexture&) = delete;
    CPZTexture& operator=(const CPZTexture&) = delete;

    // Deletes the GL name, the surface and the file's bytes.
    void Free();
    // A picture is held, as pixels or as its file's bytes.
    bool Loaded() const { return surface || !fileData.empty(); }
    // Decodes the file's bytes again when the pixels were let go; false
    // without a picture.
    bool EnsurePixels();
    // An empty (transparent black) picture of w x h; 0 or 0x80004005.
    int Create(int w, int h);
    // Reads a picture through the packed-file layer; 0 or 0x80004005.
    int Load(const char* path, uint32_t colourKey);
    // Decodes, converts, pads and colour-keys a picture held in memory,
    // without touching OpenGL; path only names it in messages. 0 or 0x80004005.
    // Pictures with a side above 8192, or with less data than their header
    // claims (truncated), are refused before they are decoded.
    int LoadPixels(const void* data, size_t size, const char* path, uint32_t colourKey);

    void ReleaseGLName();
    void CreateGLName();
    // Binds the GL name, uploading the pixels first when dirty.
    void Bind();
    static void Upload(int w, int h, int alignment, bool withAlpha, const void* pixels);

    // The new lock count, -1 when the surface cannot be locked.
    int Lock();
    int Unlock();
    // alpha << 24 | blue << 16 | green << 8 | red; 0 without pixels.
    uint32_t GetPixel(int x, int y, bool lock);
    int PutPixel(int x, int y, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha, bool lock);
    // Copies every non-transparent source pixel to (x + dx, y + dy) of target.
    static int CopyPixels(CPZTexture* source, CPZTexture* target, int dx, int dy);

    // A null source means the whole image; colour is 0xAABBGGRR; flags mirror.
    int Blt(const CPZRect* target, const CPZRect* source, uint32_t colour, int flags);
    int Blt(const int (&target)[4], const CPZRect* source, uint32_t colour, int flags);
    int BltAt(int x, int y, const CPZRect* source, uint32_t colour, int flags);
    int BltScaled(int x, int y, const CPZRect* source, float scale, uint32_t colour, int flags);
    int BltScaledXY(int x, int y, const CPZRect* source, float scaleX, float scaleY,
                    uint32_t colour, int flags);
    // The pivot is in unscaled source pixels from the drawn part's top-left
    // corner (null: the source's centre). A mirrored picture covers the same
    // rectangle as the plain one and turns about the same picture point.
    int BltRotated(int x, int y, const CPZRect* source, float scaleX, float scaleY, float angle,
                   const float* pivot, uint32_t colour, int flags);

    // Every pixel of the source (null: the whole image) and of the ring of
    // pixels around it that linear filtering reaches has alpha 255. Answers
    // are kept until the next upload; false without pixels.
    bool OpaqueRect(const CPZRect* source);
    // Every pixel's alpha is 0 or 255, as in a picture with a colour key;
    // kept until the next upload; false without pixels.
    bool KeyedAlpha();

    // Of the powers of two around n, the upper one only beyond their midpoint.
    static int NearestPowerOfTwo(int n);
    // The smallest powers of two not below each side.
    static void RoundUpPowerOfTwo(int& w, int& h);
    // The size Upload sends for a w x h picture under a maximum texture size.
    static void UploadSize(int w, int h, int maxSize, int& targetW, int& targetH);

    // Null while only the file's bytes are held.
    SDL_Surface* surface;
    unsigned int glName;
    bool dirty;
    int imageW, imageH;
    int paddedW, paddedH;
    int uploadedW, uploadedH;
    CPZTexture* next;
    CPZTexture* prev;
    int lockCount;

private:
    // The file a picture was read from and its colour key, while its pixels
    // are nobody's but the upload's.
    std::vector<uint8_t> fileData;
    uint32_t fileKey;
    bool keepPixels;
    // One bit per pixel of the padded picture: alpha 255; empty until asked.
    std::vector<uint64_t> opaqueBits;
    std::unordered_map<uint64_t, bool> opaqueRects;
    bool keyedAlpha;
    bool EnsureOpaqueBits();
    void BuildOpaqueBits();
    // Decodes, converts, pads and keys into surface and the sides.
    int Decode(const void* data, size_t size, const char* path, uint32_t colourKey);
};

// Every live texture, newest first, so that GL names can be re-made after a
// video-mode change.
extern CPZTexture* g_TextureList;

// One corner of a drawn quad: screen position and texture coordinates.
struct CPZQuadVertex {
    float x, y, u, v;
};

// The screen's drawing object; it keeps no state.
class CPZRenderer {
public:
    // scale, pivot and position are pairs; scale and pivot may be null.
    int DrawQuad(CPZTexture* texture, const CPZRect* source, const float* scale, const float* pivot,
                 float angle, const float* position, uint32_t colour);
    // The four corners DrawQuad sends, in strip order: top-right, top-left,
    // bottom-right, bottom-left.
    static void BuildQuad(const CPZTexture* texture, const CPZRect* source, const float* scale,
                          const float* pivot, float angle, const float* position,
                          CPZQuadVertex out[4]);
};
