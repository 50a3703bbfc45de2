#include "core/string/node_path.h"

#include "core/os/memory.h"
#include "core/templates/hashfuncs.h"

// --- Lifetime ---------------------------------------------------------------------

void NodePath::unref() {
	if (data && data->refcount.unref()) {
		memdelete(data);
	}
	data = nullptr;
}

NodePath::NodePath(const NodePath &p_path) {
	if (p_path.data && p_path.data->refcount.ref()) {
		data = p_path.data;
	}
}

NodePath &NodePath::operator=(const NodePath &p_path) {
	if (this == &p_path) {
		return *this;
	}
	unref();
	if (p_path.data && p_path.data->refcount.ref()) {
		data = p_path.data;
	}
	return *this;
}

NodePath::NodePath(const Vector<StringName> &p_path, bool p_absolute) {
	if (p_path.is_empty() && !p_absolute) {
		return;
	}
	data = memnew(Data);
	data->refcount.init();
	data->absolute = p_absolute;
	data->path = p_path;
}

NodePath::NodePath(const Vector<StringName> &p_path, const Vector<StringName> &p_subpath, bool p_absolute) {
	if (p_path.is_empty() && p_subpath.is_empty() && !p_absolute) {
		return;
	}
	data = memnew(Data);
	data->refcount.init();
	data->absolute = p_absolute;
	data->path = p_path;
	data->subpath = p_subpath;
}

void NodePath::_update_data() {
	if (!data || data->refcount.get() == 1) {
		return;
	}
	Data *own = memnew(Data);
	own->refcount.init();
	own->path = data->path;
	own->subpath = data->subpath;
	own->absolute = data->absolute;
	unref();
	data = own;
}

void NodePath::_reset_caches() {
	data->concatenated_path_valid.store(false, std::memory_order_relaxed);
	data->concatenated_path = StringName();
	data->hash_cache_valid.store(false, std::memory_order_relaxed);
}

// --- Parsing --------------------------------------------------------------------

NodePath::NodePath(const String &p_path) {
	if (p_path.is_empty()) {
		return;
	}
	const char32_t *text = p_path.get_data();
	const int len = p_path.length();
	const bool absolute = text[0] == '/';

	Vector<StringName> subpath;
	int path_end = len;
	for (int k = 0; k < len; k++) {
		if (text[k] != ':') {
			continue;
		}
		int from = k + 1;
		for (int i = k + 1; i <= len; i++) {
			if (text[i] != ':' && text[i] != 0) {
				continue;
			}
			if (i > from) {
				subpath.push_back(StringName(p_path.substr(from, i - from)));
				from = i + 1;
			} else if (text[i] == ':') {
				ERR_FAIL_MSG("Invalid NodePath '" + p_path + "'.");
			}
		}
		path_end = k;
		break;
	}

	Vector<StringName> path;
	const int start = absolute ? 1 : 0;
	int name_from = start;
	for (int i = start; i <= path_end; i++) {
		if (i == path_end || text[i] == '/') {
			if (i > name_from) {
				path.push_back(StringName(p_path.substr(name_from, i - name_from)));
			}
			name_from = i + 1;
		}
	}

	if (path.is_empty() && !absolute && subpath.is_empty()) {
		return;
	}
	data = memnew(Data);
	data->refcount.init();
	data->absolute = absolute;
	data->path = path;
	data->subpath = subpath;
}

// --- Queries --------------------------------------------------------------------

StringName NodePath::get_name(int p_idx) const {
	ERR_FAIL_NULL_V(data, StringName());
	ERR_FAIL_INDEX_V(p_idx, data->path.size(), StringName());
	return data->path[p_idx];
}

StringName NodePath::get_subname(int p_idx) const {
	ERR_FAIL_NULL_V(data, StringName());
	ERR_FAIL_INDEX_V(p_idx, data->subpath.size(), StringName());
	return data->subpath[p_idx];
}

namespace {

StringName join_names(const Vector<StringName> &p_names, char32_t p_separator) {
	String joined;
	for (int64_t i = 0; i < p_names.size(); i++) {
		if (i > 0) {
			joined += p_separator;
		}
		joined += String(p_names[i]);
	}
	return StringName(joined);
}

} // namespace

StringName NodePath::get_concatenated_names() const {
	ERR_FAIL_NULL_V(data, StringName());
	if (!data->concatenated_path_valid.load(std::memory_order_acquire)) {
		data->cache_lock.lock();
		if (!data->concatenated_path_valid.load(std::memory_order_relaxed)) {
			data->concatenated_path = join_names(data->path, '/');
			data->concatenated_path_valid.store(true, std::memory_order_release);
		}
		data->cache_lock.unlock();
	}
	return data->concatenated_path;
}

StringName NodePath::get_concatenated_subnames() const {
	ERR_FAIL_NULL_V(data, StringName());
	if (!data->concatenated_subpath_valid.load(std::memory_order_acquire)) {
		data->cache_lock.lock();
		if (!data->concatenated_subpath_valid.load(std::memory_order_relaxed)) {
			data->concatenated_subpath = join_names(data->subpath, ':');
			data->concatenated_subpath_valid.store(true, std::memory_order_release);
		}
		data->cache_lock.unlock();
	}
	return data->concatenated_subpath;
}

uint32_t NodePath::hash() const {
	if (!data) {
		return 0;
	}
	if (data->hash_cache_valid.load(std::memory_order_acquire)) {
		return data->hash_cache.load(std::memory_order_relaxed);
	}
	const uint64_t a = get_concatenated_names().hash();
	const uint64_t b = get_concatenated_subnames().hash();
	uint32_t h = hash_uint64_to_32((a << 32) | b);
	if (!data->absolute) {
		h = ~h;
	}
	// Racing first fills store the same value.
	data->hash_cache.store(h, std::memory_order_relaxed);
	data->hash_cache_valid.store(true, std::memory_order_release);
	return h;
}

NodePath::operator String() const {
	if (!data) {
		return String();
	}
	String text;
	if (data->absolute) {
		text = "/";
	}
	text += String(get_concatenated_names());
	const StringName subnames = get_concatenated_subnames();
	if (!subnames.is_empty()) {
		text += String(":") + String(subnames);
	}
	return text;
}

bool NodePath::operator==(const NodePath &p_path) const {
	if (data == p_path.data) {
		return true;
	}
	if (!data || !p_path.data) {
		return false;
	}
	if (data->hash_cache_valid.load(std::memory_order_acquire) && p_path.data->hash_cache_valid.load(std::memory_order_acquire)) {
		if (data->hash_cache.load(std::memory_order_relaxed) != p_path.data->hash_cache.load(std::memory_order_relaxed)) {
			return false;
		}
	}
	if (data->absolute != p_path.data->absolute) {
		return false;
	}
	return data->path == p_path.data->path && data->subpath == p_path.data->subpath;
}

// --- Derived paths --------------------------------------------------------------

NodePath NodePath::slice(int p_begin, int p_end) const {
	const int name_count = get_name_count();
	const int total = get_total_name_count();

	int begin = CLAMP(p_begin, -total, total);
	if (begin < 0) {
		begin += total;
	}
	int end = CLAMP(p_end, -total, total);
	if (end < 0) {
		end += total;
	}
	const Vector<StringName> names = get_names().slice(begin, end);
	const Vector<StringName> subnames = get_subnames().slice(MAX(begin - name_count, 0), MAX(end - name_count, 0));
	return NodePath(names, subnames, is_absolute() && begin == 0);
}

NodePath NodePath::get_as_property_path() const {
	if (!data || data->path.is_empty()) {
		return *this;
	}
	String joined;
	for (int64_t i = 0; i < data->path.size(); i++) {
		if (i > 0) {
			joined += "/";
		}
		joined += String(data->path[i]);
	}
	Vector<StringName> subpath;
	subpath.push_back(StringName(joined));
	subpath.append_array(data->subpath);
	return NodePath(Vector<StringName>(), subpath, false);
}

NodePath NodePath::rel_path_to(const NodePath &p_np) const {
	ERR_FAIL_COND_V(!is_absolute(), NodePath());
	ERR_FAIL_COND_V(!p_np.is_absolute(), NodePath());

	const Vector<StringName> src = get_names();
	const Vector<StringName> dst = p_np.get_names();
	int64_t common = 0;
	while (common < src.size() && common < dst.size() && src[common] == dst[common]) {
		common++;
	}

	Vector<StringName> relpath;
	const StringName up("..");
	for (int64_t i = common; i < src.size(); i++) {
		relpath.push_back(up);
	}
	for (int64_t i = common; i < dst.size(); i++) {
		relpath.push_back(dst[i]);
	}
	if (relpath.is_empty()) {
		relpath.push_back(StringName("."));
	}
	return NodePath(relpath, p_np.get_subnames(), false);
}

void NodePath::simplify() {
	if (!data) {
		return;
	}
	_update_data();
	Vector<StringName> &path = data->path;
	int64_t i = 0;
	while (i < path.size() && path.size() > 1) {
		if (path[i] == ".") {
			path.remove_at(i);
		} else if (i == 0) {
			i = 1;
		} else if (path[i] == ".." && path[i - 1] != "." && path[i - 1] != "..") {
			path.remove_at(i - 1);
			path.remove_at(i - 1);
			if (path.is_empty()) {
				path.push_back(StringName("."));
				break;
			}
			i--;
		} else {
			i++;
		}
	}
	_reset_caches();
}

NodePath NodePath::simplified() const {
	NodePath np = *this;
	np.simplify();
	return np;
}

void NodePath::prepend_period() {
	if (!data || data->path.is_empty() || data->path[0] == ".") {
		return;
	}
	_update_data();
	data->path.insert(0, StringName("."));
	_reset_caches();
}

uint32_t HashMapDefaultHasher::hash(const NodePath &p_path) {
	return p_path.hash();
}
