// ov_artwork IMAGES_FOLDER: draws the table style tiles into
// IMAGES_FOLDER/tables and the program's own pictures into
// IMAGES_FOLDER/system, replacing the files that are there.

#include "artwork.h"

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: ov_artwork IMAGES_FOLDER\n");
        return 2;
    }
    artwork::Output out(QString::fromLocal8Bit(argv[1]));
    artwork::DrawTableStyles(out);
    artwork::DrawSystemPictures(out);
    artwork::DrawShellPictures(out);
    artwork::DrawRolePictures(out);
    artwork::DrawObjectPictures(out);
    artwork::DrawFaceLayers(out);
    std::printf("ov_artwork: %d pictures written, %d failed\n", out.Written(), out.Failed());
    return out.Failed() == 0 ? 0 : 1;
}
