// What the script pictures of command 22 (the staff roll, the endings and
// the climax pictures) share: their trace lines and the animation sets they
// hold in the animation cache.
#pragma once

#include <cstdint>

class AniFile;
class ImagePart;

// "screen open NAME" and "screen close NAME" (NAME the class name of the
// registry id), written by the pictures that the script makes, not by the
// parts their owners make (lines of a page, particles of a scene, sparks).
void Picture_TraceOpen(int32_t id);
void Picture_TraceClose(int32_t id);

// The animation set of that name from the adventure archive through the
// cache (black transparent), or null (a debug line naming the picture that
// wanted it) when it cannot be had; Picture_ReleaseAni gives it back and
// clears the pointer.
AniFile* Picture_GetAni(const char* name, const char* who);
void Picture_ReleaseAni(AniFile** ani);
// One more reference to the set of that name for a part its owner makes,
// when the owner holds it (null, without a debug line, when it does not).
AniFile* Picture_ShareAni(const AniFile* held, const char* name);

// The cell that (anim, tick) shows, or null.
const ImagePart* Picture_Cell(const AniFile* ani, int32_t anim, int32_t tick);
