/* Public interface of the Orvanel layout library (libovlayout.so.1). */
#ifndef OVLAYOUT_API_H
#define OVLAYOUT_API_H

#if defined(__GNUC__)
#define OVL_EXPORT __attribute__((visibility("default")))
#else
#define OVL_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

OVL_EXPORT const char* getfileversioninfo(void);

#ifdef __cplusplus
}
#endif

#endif
