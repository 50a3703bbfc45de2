// Interned names the scene classes use on hot paths (signal names, path
// elements): each made once on first use instead of on every call.
#pragma once

#include "core/string/string_name.h"

#define SCENE_SNAME(m_text) ([]() -> const StringName & { static const LazyStringName lazy_scene_name(m_text); return lazy_scene_name; }())
