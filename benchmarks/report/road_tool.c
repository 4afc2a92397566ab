/* The guest-list road of bench_report for a library named on the command
 * line, so that two builds (before and after a change) can be set side by
 * side:
 *
 *   road_tool files LIBRARY FOLDER
 *     writes the guest list's PGX, PDF and PostScript files, in the built-in
 *     Helvetica and in embedded Liberation Sans subsets, into FOLDER
 *     (guestlist.pgx, .pdf, .ps, guestlist-truetype.pgx, .pdf); `cmp` them
 *     against another build's files.
 *   road_tool repeat LIBRARY N
 *     the whole road once to warm up, then N times through road_measured_pgx
 *     and road_measured_pdf: run it under
 *       valgrind --tool=callgrind --toggle-collect=road_measured_pgx
 *         --toggle-collect=road_measured_pdf
 *     for instruction counts that do not depend on the machine's load.
 *
 * compare_builds.sh runs both for two build folders. */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "report_road.h"

enum { kGuests = 1000 };

static struct road_guest g_guests[kGuests];

static int write_file(const char* path, const char* text, size_t size)
{
    FILE* f = fopen(path, "wb");
    if (!f)
        return 1;
    const int ok = fwrite(text, 1, size, f) == size;
    return (fclose(f) == 0 && ok) ? 0 : 1;
}

static char* guest_list_pgx(int* size)
{
    const struct road_report report = {g_guests, kGuests, REPORT_PICTURES};
    return road_report_pgx(&report, size);
}

static int write_files(const char* folder, const char* stem, int with_ps)
{
    char path[4096];
    int size = 0;
    char* pgx = guest_list_pgx(&size);
    if (!pgx)
        return 1;
    int status = 0;
    snprintf(path, sizeof path, "%s/%s.pgx", folder, stem);
    status |= write_file(path, pgx, (size_t)size);
    snprintf(path, sizeof path, "%s/%s.pdf", folder, stem);
    status |= road_pgx_to_pdf(pgx, path);
    if (with_ps) {
        snprintf(path, sizeof path, "%s/%s.ps", folder, stem);
        status |= road_pgx_to_ps(pgx, path, "/usr/share/ppd/cupsfilters", "pxlcolor.ppd", "Upper");
    }
    free(pgx);
    return status;
}

static int files(const char* folder)
{
    int status = write_files(folder, "guestlist", 1);
    road_font_files[0] = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
    road_font_files[1] = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf";
    road.lyt_reset();
    status |= road_initialize();
    status |= write_files(folder, "guestlist-truetype", 0);
    return status;
}

/* Kept out of line: callgrind counts what runs inside them. */
__attribute__((noinline)) char* road_measured_pgx(int* size) { return guest_list_pgx(size); }

__attribute__((noinline)) int road_measured_pdf(const char* pgx, const char* path)
{
    return road_pgx_to_pdf(pgx, path);
}

static int repeat(int count)
{
    char path[64];
    snprintf(path, sizeof path, "/tmp/road_tool_%d.pdf", (int)getpid());
    int status = 0;
    for (int i = 0; i <= count && status == 0; ++i) {
        int size = 0;
        char* pgx = i == 0 ? guest_list_pgx(&size) : road_measured_pgx(&size);
        if (!pgx)
            return 1;
        status = i == 0 ? road_pgx_to_pdf(pgx, path) : road_measured_pdf(pgx, path);
        free(pgx);
    }
    remove(path);
    return status;
}

int main(int argc, char** argv)
{
    if (argc != 4 || (strcmp(argv[1], "files") != 0 && strcmp(argv[1], "repeat") != 0)) {
        fprintf(stderr, "usage: road_tool files LIBRARY FOLDER | road_tool repeat LIBRARY COUNT\n");
        return 2;
    }
    road_make_guests(g_guests, kGuests);
    if (road_load(argv[2]) != 0 || road_initialize() != 0)
        return 1;
    const int status = strcmp(argv[1], "files") == 0 ? files(argv[3]) : repeat(atoi(argv[3]));
    if (road_refusals[0])
        fprintf(stderr, "refused calls:\n%s", road_refusals);
    road_unload();
    return status;
}
