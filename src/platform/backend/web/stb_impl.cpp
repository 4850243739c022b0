// The stb libraries' code for the web build (the desktop links Debian's libstb).
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_RECT_PACK_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>
// stb_vorbis holds its code unless told it is only the header (audio/vorbis.cpp includes it so).
#include <stb/stb_vorbis.h>
