// The script profiler: switched on and off by the engine's profiler, it
// rolls every function record's per-frame figures over once per engine
// iteration and answers rows per function and per native callee.
//
// Every operation here holds the language lock. The machine adds to the
// counters atomically without it; the frame roll-over copies and resets them
// under the lock, so a call that ends during the roll-over may count in
// either frame.
//
// Rows carry no time spent in native callees of a function: the row record's
// layout is shared with extension languages and has no field for it.
#include "modules/vxscript/vxscript.h"

#include "modules/vxscript/vxscript_function.h"

typedef VXScriptFunction::Profile::NativeProfile NativeProfile;

void VXScriptLanguage::profiling_start() {
	MutexLock lock(language_lock);
	for (SelfList<VXScriptFunction> *element = live_functions.first(); element; element = element->next()) {
		VXScriptFunction::Profile &profile = element->self()->profile;
		profile.call_count.store(0);
		profile.self_time.store(0);
		profile.total_time.store(0);
		profile.frame_call_count.store(0);
		profile.frame_self_time.store(0);
		profile.frame_total_time.store(0);
		profile.last_frame_call_count = 0;
		profile.last_frame_self_time = 0;
		profile.last_frame_total_time = 0;
		profile.native_calls.clear();
		profile.last_native_calls.clear();
	}
	profiling = true;
}

void VXScriptLanguage::profiling_stop() {
	MutexLock lock(language_lock);
	profiling = false;
}

void VXScriptLanguage::profiling_set_save_native_calls(bool p_enable) {
	MutexLock lock(language_lock);
	profile_native_calls = p_enable;
}

void VXScriptLanguage::frame() {
	MutexLock lock(language_lock);
	if (!profiling) {
		return;
	}
	for (SelfList<VXScriptFunction> *element = live_functions.first(); element; element = element->next()) {
		VXScriptFunction::Profile &profile = element->self()->profile;
		profile.last_frame_call_count = profile.frame_call_count.load();
		profile.last_frame_self_time = profile.frame_self_time.load();
		profile.last_frame_total_time = profile.frame_total_time.load();
		profile.last_native_calls.clear();
		profile.last_native_calls.reserve(profile.native_calls.size());
		for (const KeyValuePair<String, NativeProfile> &call : profile.native_calls) {
			profile.last_native_calls.insert(call.key, call.value);
		}
		profile.frame_call_count.store(0);
		profile.frame_self_time.store(0);
		profile.frame_total_time.store(0);
		profile.native_calls.clear();
	}
}

// Entries of one native method made by several functions are summed into
// the first function's entry (by list order) and dropped from the others.
void VXScriptLanguage::merge_native_call_profiles(bool p_last_frame) {
	HashMap<String, NativeProfile *> first_seen;
	for (SelfList<VXScriptFunction> *element = live_functions.first(); element; element = element->next()) {
		VXScriptFunction::Profile &profile = element->self()->profile;
		HashMap<String, NativeProfile> &calls = p_last_frame ? profile.last_native_calls : profile.native_calls;
		LocalVector<String> merged;
		for (KeyValuePair<String, NativeProfile> &call : calls) {
			const Vector<String> parts = call.value.signature.split("::");
			const String method = parts.size() > 2 ? parts[2] : call.value.signature;
			NativeProfile **recorded = first_seen.getptr(method);
			if (recorded == nullptr) {
				first_seen.insert(method, &call.value);
				continue;
			}
			(*recorded)->call_count += call.value.call_count;
			(*recorded)->total_time += call.value.total_time;
			merged.push_back(call.key);
		}
		for (uint32_t i = 0; i < merged.size(); i++) {
			calls.erase(merged[i]);
		}
	}
}

int VXScriptLanguage::_profiling_rows(ProfilingInfo *p_info_arr, int p_info_max, bool p_last_frame) {
	int written = 0;
	for (SelfList<VXScriptFunction> *element = live_functions.first(); element && written < p_info_max; element = element->next()) {
		const VXScriptFunction *function = element->self();
		const VXScriptFunction::Profile &profile = function->profile;
		if (p_last_frame && profile.last_frame_call_count == 0) {
			continue;
		}
		ProfilingInfo &row = p_info_arr[written++];
		row.signature = function->signature;
		row.call_count = p_last_frame ? profile.last_frame_call_count : profile.call_count.load();
		row.total_time = p_last_frame ? profile.last_frame_total_time : profile.total_time.load();
		row.self_time = p_last_frame ? profile.last_frame_self_time : profile.self_time.load();
		const HashMap<String, NativeProfile> &calls = p_last_frame ? profile.last_native_calls : profile.native_calls;
		for (const KeyValuePair<String, NativeProfile> &call : calls) {
			if (written >= p_info_max) {
				break;
			}
			ProfilingInfo &native_row = p_info_arr[written++];
			native_row.signature = call.value.signature;
			native_row.call_count = call.value.call_count;
			native_row.total_time = call.value.total_time;
			native_row.self_time = call.value.total_time;
		}
	}
	return written;
}

int VXScriptLanguage::profiling_get_accumulated_data(ProfilingInfo *p_info_arr, int p_info_max) {
	MutexLock lock(language_lock);
	merge_native_call_profiles(false);
	if (live_functions.first() == nullptr || p_info_max <= 0) {
		return 0;
	}
	return _profiling_rows(p_info_arr, p_info_max, false);
}

int VXScriptLanguage::profiling_get_frame_data(ProfilingInfo *p_info_arr, int p_info_max) {
	MutexLock lock(language_lock);
	merge_native_call_profiles(true);
	if (live_functions.first() == nullptr || p_info_max <= 0) {
		return 0;
	}
	return _profiling_rows(p_info_arr, p_info_max, true);
}
