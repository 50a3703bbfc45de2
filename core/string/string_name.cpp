#include "core/string/string_name.h"

#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/templates/sort_array.h"
#include "core/templates/vector.h"
#include "core/variant/variant_glue.h"

StringName::_Data *StringName::_table[STRING_TABLE_LEN] = {};
bool StringName::configured = false;
bool StringName::debug_stringnames = false;
BinaryMutex StringName::mutex;
PagedAllocator<StringName::_Data> StringName::_data_allocator(4096);
std::atomic<uint32_t> StringName::_generation { 0 };

namespace {

// Guards the list of lazy names and their first interning. Taken before the
// table lock, never after it.
BinaryMutex lazy_mutex;
LazyStringName *lazy_list = nullptr;

bool is_verbose() {
	return OS::get_singleton() && OS::get_singleton()->is_stdout_verbose();
}

} // namespace

uint32_t StringName::_empty_hash() {
	static const uint32_t empty_hash = String::hash("");
	return empty_hash;
}

// --- Table management ---------------------------------------------------------

void StringName::setup() {
	ERR_FAIL_COND(configured);
	for (int i = 0; i < STRING_TABLE_LEN; i++) {
		_table[i] = nullptr;
	}
	configured = true;
	_generation.fetch_add(1, std::memory_order_release);
}

void StringName::_unlink(_Data *p_data) {
	if (p_data->orphaned) {
		return;
	}
	if (p_data->prev) {
		p_data->prev->next = p_data->next;
	} else {
		_table[p_data->hash & STRING_TABLE_MASK] = p_data->next;
	}
	if (p_data->next) {
		p_data->next->prev = p_data->prev;
	}
}

void StringName::_free(_Data *p_data) {
	p_data->name = String();
	_data_allocator.free(p_data);
}

namespace {

struct LookupCountGreater {
	template <typename T>
	bool operator()(const T *p_a, const T *p_b) const {
		return p_a->lookup_count > p_b->lookup_count;
	}
};

} // namespace

void StringName::cleanup() {
	// Report lines are printed once the locks are released, so a print
	// handler may use names without deadlocking on the table lock.
	Vector<String> report;
	{
		MutexLock lazy_lock(lazy_mutex);
		MutexLock lock(mutex);
		_cleanup_table(report);
	}
	for (int64_t i = 0; i < report.size(); i++) {
		print_line(report[i]);
	}
}

void StringName::_cleanup_table(Vector<String> &r_report) {

	// Lazy names hand back their static references first, so entries held
	// only by them are freed below.
	for (LazyStringName *l = lazy_list; l;) {
		LazyStringName *next = l->_next;
		if (_Data *d = l->_name._data) {
			d->static_refs.decrement();
			if (d->refcount.unref()) {
				_unlink(d);
				_free(d);
			}
			l->_name._data = nullptr;
		}
		l->_made_in.store(0, std::memory_order_release);
		l->_next = nullptr;
		l->_listed = false;
		l = next;
	}
	lazy_list = nullptr;

	if (debug_stringnames) {
		int64_t data_count = 0;
		for (int i = 0; i < STRING_TABLE_LEN; i++) {
			for (_Data *d = _table[i]; d; d = d->next) {
				data_count++;
			}
		}
		_Data **data = static_cast<_Data **>(Memory::alloc_static(size_t(MAX<int64_t>(data_count, 1)) * sizeof(_Data *)));
		if (data) {
			int64_t n = 0;
			for (int i = 0; i < STRING_TABLE_LEN; i++) {
				for (_Data *d = _table[i]; d; d = d->next) {
					data[n++] = d;
				}
			}
			r_report.push_back("\nStringName reference ranking (from most to least referenced):\n");
			SortArray<_Data *, LookupCountGreater> sorter;
			sorter.sort(data, data_count);
			int64_t unreferenced = 0;
			int64_t rarely_referenced = 0;
			for (int64_t i = 0; i < data_count; i++) {
				r_report.push_back(itos(i + 1) + ": " + data[i]->name + " - " + itos(data[i]->lookup_count));
				if (data[i]->lookup_count == 0) {
					unreferenced++;
				} else if (data[i]->lookup_count < 5) {
					rarely_referenced++;
				}
			}
			const float never_percent = float(unreferenced) / float(data_count) * 100.0f;
			const float rarely_percent = float(rarely_referenced) / float(data_count) * 100.0f;
			r_report.push_back(vformat("\nOut of %d StringNames, %d StringNames were never referenced during this run (0 times) (%.2f%%).",
				data_count, unreferenced, never_percent));
			r_report.push_back(vformat("Out of %d StringNames, %d StringNames were rarely referenced during this run (1-4 times) (%.2f%%).",
				data_count, rarely_referenced, rarely_percent));
			Memory::free_static(data);
		} else {
			ERR_PRINT("Out of memory while ranking StringNames.");
		}
	}

	int lost_strings = 0;
	for (int i = 0; i < STRING_TABLE_LEN; i++) {
		while (_table[i]) {
			_Data *d = _table[i];
			if (d->static_refs.get() != d->refcount.get()) {
				lost_strings++;
				if (is_verbose()) {
					r_report.push_back(vformat("Orphan StringName: %s (static: %d, total: %d)", d->name, d->static_refs.get(), d->refcount.get()));
				}
			}
			_table[i] = d->next;
			d->prev = nullptr;
			d->next = nullptr;
			if (d->table_ref) {
				d->table_ref = false;
				d->static_refs.decrement();
				if (d->refcount.unref()) {
					_free(d);
					continue;
				}
			}
			// Still referenced (or being released by another thread, which
			// frees it once it holds the lock): keep it readable, out of the
			// table, until its last reference goes.
			d->orphaned = true;
		}
	}
	if (lost_strings && is_verbose()) {
		r_report.push_back(vformat("StringName: %d unclaimed string names at exit.", lost_strings));
	}
	configured = false;
}

// --- Interning and release ----------------------------------------------------

template <typename T>
void StringName::_intern(const T &p_text, uint32_t p_hash, bool p_static) {
	const uint32_t idx = p_hash & STRING_TABLE_MASK;

	MutexLock lock(mutex);
	_Data *d = _table[idx];
	while (d) {
		if (d->hash == p_hash && d->name == p_text) {
			break;
		}
		d = d->next;
	}

	if (d && d->refcount.ref()) {
		if (p_static) {
			d->static_refs.increment();
		}
		if (unlikely(debug_stringnames)) {
			d->lookup_count++;
		}
		_data = d;
		return;
	}

	d = _data_allocator.alloc();
	ERR_FAIL_NULL_MSG(d, "Out of memory while interning a StringName.");
	d->name = String(p_text);
	d->refcount.init();
	d->static_refs.set(p_static ? 1 : 0);
	d->hash = p_hash;
	d->prev = nullptr;
	d->next = _table[idx];
	if (unlikely(debug_stringnames)) {
		// Kept alive until cleanup so the ranking sees every name.
		d->refcount.ref();
		d->static_refs.increment();
		d->table_ref = true;
	}
	if (_table[idx]) {
		_table[idx]->prev = d;
	}
	_table[idx] = d;
	_data = d;
}

StringName::StringName(const String &p_name, bool p_static) {
	ERR_FAIL_COND(!configured);
	if (p_name.is_empty()) {
		return;
	}
	_intern(p_name, p_name.hash(), p_static);
}

StringName::StringName(const char *p_name, bool p_static) {
	ERR_FAIL_COND(!configured);
	if (!p_name || p_name[0] == 0) {
		return;
	}
	_intern(p_name, String::hash(p_name), p_static);
}

StringName::StringName(const StringName &p_name) {
	ERR_FAIL_COND(!configured);
	if (p_name._data && p_name._data->refcount.ref()) {
		_data = p_name._data;
	}
}

StringName &StringName::operator=(const StringName &p_name) {
	if (this == &p_name) {
		return *this;
	}
	unref();
	ERR_FAIL_COND_V(!configured, *this);
	if (p_name._data && p_name._data->refcount.ref()) {
		_data = p_name._data;
	}
	return *this;
}

StringName &StringName::operator=(StringName &&p_name) noexcept {
	if (_data == p_name._data) {
		return *this;
	}
	unref();
	_data = p_name._data;
	p_name._data = nullptr;
	return *this;
}

void StringName::unref() {
	ERR_FAIL_COND(!configured);
	if (_data && _data->refcount.unref()) {
		String leaked_static;
		{
			MutexLock lock(mutex);
			if (leak_reporting_enabled && _data->static_refs.get() > 0) {
				leaked_static = _data->name;
			}
			_unlink(_data);
			_free(_data);
		}
		// Reported outside the lock: error handlers may use names.
		if (!leaked_static.is_empty()) {
			_data = nullptr;
			ERR_PRINT("BUG: Unreferenced static string to 0: " + leaked_static);
		}
	}
	_data = nullptr;
}

// --- Queries --------------------------------------------------------------------

bool StringName::operator==(const String &p_name) const {
	if (!_data) {
		return p_name.is_empty();
	}
	return _data->name == p_name;
}

bool StringName::operator==(const char *p_name) const {
	if (!_data) {
		return !p_name || p_name[0] == 0;
	}
	return _data->name == p_name;
}

char32_t StringName::operator[](int p_index) const {
	if (_data) {
		return _data->name[p_index];
	}
	// As String indexing reports a bad index: fatally.
	_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, p_index, 0, "p_index", "size()", "", false, true);
	_err_flush_stdout();
	GENERATE_TRAP();
	return 0;
}

bool operator==(const String &p_name, const StringName &p_string_name) {
	return p_string_name == p_name;
}

bool operator!=(const String &p_name, const StringName &p_string_name) {
	return p_string_name != p_name;
}

bool operator==(const char *p_name, const StringName &p_string_name) {
	return p_string_name == p_name;
}

bool operator!=(const char *p_name, const StringName &p_string_name) {
	return p_string_name != p_name;
}

// --- Lazy names -------------------------------------------------------------------

const StringName &LazyStringName::_make() const {
	MutexLock lock(lazy_mutex);
	const uint32_t gen = StringName::_generation.load(std::memory_order_acquire);
	if (!StringName::configured || _made_in.load(std::memory_order_relaxed) == gen) {
		return _name;
	}
	// A reference from an earlier table was dropped by its cleanup.
	_name._data = nullptr;
	StringName made(_text, true);
	_name._data = made._data;
	made._data = nullptr;
	if (!_listed) {
		_next = lazy_list;
		lazy_list = const_cast<LazyStringName *>(this);
		_listed = true;
	}
	_made_in.store(gen, std::memory_order_release);
	return _name;
}

LazyStringName::~LazyStringName() {
	MutexLock lock(lazy_mutex);
	if (_listed) {
		LazyStringName **l = &lazy_list;
		while (*l && *l != this) {
			l = &(*l)->_next;
		}
		if (*l) {
			*l = _next;
		}
		_listed = false;
	}
	// This name's static reference is its own to give back.
	if (StringName::configured && _name._data && _made_in.load(std::memory_order_relaxed) == StringName::_generation.load()) {
		_name._data->static_refs.decrement();
		_name.unref();
	}
	_name._data = nullptr;
}
