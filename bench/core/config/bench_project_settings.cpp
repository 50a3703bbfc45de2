// Settings reads on hot paths and loading a large text settings file.
//
// Lookups: GLOBAL_GET (the override-aware read under the store's lock) and
// GLOBAL_GET_CACHED (a version check, then a copy) against an
// absl::flat_hash_map lookup of the same key.
//
// Loading: a text settings file of 4000 keys in 40 sections, read into a
// fresh store (values parsed into engine values and stored by interned name)
// against libinih reading the same file into a std::unordered_map of strings.
#include "core/config/project_settings.h"
#include "core/variant/variant.h"
#include "drivers/windows/dir_access_windows.h"
#include "drivers/windows/file_access_windows.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>

#ifdef ORVEX_HAVE_ABSL
#include <absl/container/flat_hash_map.h>
#endif
#ifdef ORVEX_HAVE_INIH
#include <ini.h>
#endif

namespace {

void ensure_setup() {
	static bool done = false;
	if (!done) {
		done = true;
		StringName::setup();
		Variant::register_tables();
		register_windows_file_access();
		FileAccessWindows::initialize();
	}
}

ProjectSettings *store() {
	ensure_setup();
	static ProjectSettings *settings = memnew(ProjectSettings);
	return settings;
}

const char *const LOOKUP_KEY = "display/window/size/viewport_width";

// --- Lookups ------------------------------------------------------------------

struct GlobalGet {
	static void run(benchmark::State &p_state) {
		store();
		const StringName key = LOOKUP_KEY;
		for (auto _ : p_state) {
			benchmark::DoNotOptimize(int64_t(GLOBAL_GET(key)));
		}
	}
};

struct GlobalGetCached {
	static void run(benchmark::State &p_state) {
		store();
		for (auto _ : p_state) {
			benchmark::DoNotOptimize(GLOBAL_GET_CACHED(int64_t, LOOKUP_KEY));
		}
	}
};

#ifdef ORVEX_HAVE_ABSL
struct AbslFlatHashMap {
	static void run(benchmark::State &p_state) {
		// The same settings by name, as plain values.
		absl::flat_hash_map<std::string, int64_t> map;
		List<PropertyInfo> list;
		store()->get_property_list(&list);
		int64_t i = 0;
		for (const List<PropertyInfo>::Element *e = list.front(); e; e = e->next()) {
			map[e->get().name.utf8().get_data()] = i++;
		}
		map[LOOKUP_KEY] = 1152;
		const std::string key = LOOKUP_KEY;
		for (auto _ : p_state) {
			benchmark::DoNotOptimize(map.find(key)->second);
		}
	}
};
#endif

template <typename T>
void BM_SettingLookup(benchmark::State &p_state) {
	T::run(p_state);
}

BENCHMARK_TEMPLATE(BM_SettingLookup, GlobalGet);
BENCHMARK_TEMPLATE(BM_SettingLookup, GlobalGetCached);
#ifdef ORVEX_HAVE_ABSL
BENCHMARK_TEMPLATE(BM_SettingLookup, AbslFlatHashMap);
#endif

// --- Loading a text file --------------------------------------------------------------

const std::string &settings_file() {
	static std::string path;
	if (path.empty()) {
		path = (std::filesystem::temp_directory_path() / "orvex_bench_settings.cfg").string();
		std::ofstream out(path);
		out << "config_version=5\n";
		int key = 0;
		for (int s = 0; s < 40; s++) {
			out << "\n[section_" << s << "]\n\n";
			for (int k = 0; k < 100; k++, key++) {
				switch (key % 4) {
					case 0:
						out << "int_" << k << "=" << key * 7 << "\n";
						break;
					case 1:
						out << "float_" << k << "=" << key << ".25\n";
						break;
					case 2:
						out << "text_" << k << "=\"value number " << key << "\"\n";
						break;
					default:
						out << "flag_" << k << "=" << ((key & 8) ? "true" : "false") << "\n";
						break;
				}
			}
		}
	}
	return path;
}

struct EngineSettings {
	static void run(benchmark::State &p_state) {
		ensure_setup();
		const String path = String(settings_file().c_str());
		for (auto _ : p_state) {
			ProjectSettings *loaded = memnew(ProjectSettings(path));
			benchmark::DoNotOptimize(loaded->is_settings_loaded());
			memdelete(loaded);
		}
	}
};

#ifdef ORVEX_HAVE_INIH
struct Inih {
	static int handler(void *p_user, const char *p_section, const char *p_name, const char *p_value) {
		auto *map = static_cast<std::unordered_map<std::string, std::string> *>(p_user);
		(*map)[std::string(p_section) + "/" + p_name] = p_value;
		return 1;
	}
	static void run(benchmark::State &p_state) {
		const std::string &path = settings_file();
		for (auto _ : p_state) {
			std::unordered_map<std::string, std::string> map;
			benchmark::DoNotOptimize(ini_parse(path.c_str(), &Inih::handler, &map));
			benchmark::DoNotOptimize(map.size());
		}
	}
};
#endif

template <typename T>
void BM_LoadTextSettings(benchmark::State &p_state) {
	T::run(p_state);
}

BENCHMARK_TEMPLATE(BM_LoadTextSettings, EngineSettings)->Unit(benchmark::kMicrosecond);
#ifdef ORVEX_HAVE_INIH
BENCHMARK_TEMPLATE(BM_LoadTextSettings, Inih)->Unit(benchmark::kMicrosecond);
#endif

} // namespace
