// Path strings: classification, directory / file / extension parts, joining,
// normalising, relative paths and URL splitting. Pure text operations.
#include "core/string/ustring.h"

#include "core/templates/vector.h"

namespace {

bool is_ascii_alnum(char32_t p_char) {
	return (p_char >= 'a' && p_char <= 'z') || (p_char >= 'A' && p_char <= 'Z') || is_digit(p_char);
}

// Index of the last '/' or '\', -1 when there is none.
int last_separator(const String &p_path) {
	return MAX(p_path.rfind_char('/'), p_path.rfind_char('\\'));
}

// The index of the extension's '.', or -1 when the path has no extension.
int extension_dot(const String &p_path) {
	const int dot = p_path.rfind_char('.');
	if (dot == -1 || dot < last_separator(p_path)) {
		return -1;
	}
	return dot;
}

// Splits "/a/b/" (leading and trailing '/') into its names; the root "/"
// has none.
Vector<String> inner_dirs(const String &p_dir) {
	const String inner = p_dir.substr(1, p_dir.length() - 2);
	if (inner.is_empty()) {
		return Vector<String>();
	}
	return inner.split("/");
}

} // namespace

bool String::is_absolute_path() const {
	const int len = length();
	if (len == 0) {
		return false;
	}
	const char32_t first = get_data()[0];
	return first == '/' || first == '\\' || find(":/") != -1 || find(":\\") != -1;
}

bool String::is_relative_path() const {
	return !is_absolute_path();
}

bool String::is_network_share_path() const {
	return begins_with("//") || begins_with("\\\\");
}

bool String::is_resource_file() const {
	return begins_with("res://") && find("::") == -1;
}

String String::get_base_dir() const {
	int end = 0;
	const int scheme = find("://");
	if (scheme != -1) {
		end = scheme + 3;
	} else {
		int drive = find(":/");
		if (drive == -1) {
			drive = find(":\\");
		}
		if (drive != -1) {
			end = drive + 2;
		} else {
			if (is_network_share_path()) {
				int b = find_char('/', 2);
				if (b == -1) {
					b = find_char('\\', 2);
				}
				int s = -1;
				if (b != -1) {
					s = find_char('/', b + 1);
					if (s == -1) {
						s = find_char('\\', b + 1);
					}
				}
				if (s != -1) {
					end = s + 1;
				}
			}
			if (end == 0 && begins_with("/")) {
				end = 1;
			}
		}
	}
	const String base = substr(0, end);
	const String rest = end == 0 ? *this : substr(end);
	const int sep = last_separator(rest);
	if (sep == -1) {
		return base;
	}
	return base + rest.substr(0, sep);
}

String String::get_file() const {
	const int sep = last_separator(*this);
	if (sep == -1) {
		return *this;
	}
	return substr(sep + 1);
}

String String::get_basename() const {
	const int dot = extension_dot(*this);
	return dot == -1 ? *this : substr(0, dot);
}

String String::get_extension() const {
	const int dot = extension_dot(*this);
	return dot == -1 ? String() : substr(dot + 1);
}

String String::path_join(const String &p_file) const {
	if (is_empty()) {
		return p_file;
	}
	if (ends_with("/") || p_file.begins_with("/")) {
		return *this + p_file;
	}
	return *this + "/" + p_file;
}

String String::simplify_path() const {
	String s = *this;
	String prefix;
	const int scheme = s.find("://");
	bool scheme_prefix = false;
	if (scheme > 0) {
		scheme_prefix = true;
		for (int i = 0; i < scheme; i++) {
			if (!is_ascii_alnum(s[i])) {
				scheme_prefix = false;
				break;
			}
		}
	}
	if (scheme_prefix) {
		prefix = s.substr(0, scheme + 3);
		s = s.substr(scheme + 3);
	} else if (s.begins_with("//") || s.begins_with("\\\\")) {
		prefix = s.substr(0, 2);
		s = s.substr(2);
	} else if (s.begins_with("/") || s.begins_with("\\")) {
		prefix = s.substr(0, 1);
		s = s.substr(1);
	} else {
		// The first drive separator of either kind: taking ":/" before an
		// earlier ":\\" would read a simplified path differently the
		// second time.
		int drive = s.find(":/");
		const int drive_backslash = s.find(":\\");
		if (drive == -1 || (drive_backslash != -1 && drive_backslash < drive)) {
			drive = drive_backslash;
		}
		// A drive is taken when no separator of either kind comes before it,
		// so a drive written with backslashes only keeps its prefix too.
		int first_sep = s.find_char('/');
		const int first_backslash = s.find_char('\\');
		if (first_sep == -1 || (first_backslash != -1 && first_backslash < first_sep)) {
			first_sep = first_backslash;
		}
		if (drive != -1 && drive < first_sep) {
			prefix = s.substr(0, drive + 2);
			s = s.substr(drive + 2);
		}
	}

	s = s.replace_char('\\', '/');
	while (true) {
		const String compact = s.replace("//", "/");
		if (compact == s) {
			break;
		}
		s = compact;
	}

	Vector<String> dirs = s.split("/", false);
	const bool absolute = is_absolute_path() && !begins_with("res://");
	for (int64_t i = 0; i < dirs.size();) {
		const String &d = dirs[i];
		if (d == ".") {
			dirs.remove_at(i);
		} else if (d == "..") {
			if (i > 0) {
				if (dirs[i - 1] == "..") {
					i++;
				} else {
					dirs.remove_at(i);
					dirs.remove_at(i - 1);
					i--;
				}
			} else if (absolute) {
				dirs.remove_at(i);
			} else {
				i++;
			}
		} else {
			i++;
		}
	}
	return prefix + String("/").join(dirs);
}

String String::path_to(const String &p_path) const {
	String src = replace_char('\\', '/');
	String dst = p_path.replace_char('\\', '/');
	if (!src.ends_with("/")) {
		src += "/";
	}
	if (!dst.ends_with("/")) {
		dst += "/";
	}

	if (src.begins_with("res://") && dst.begins_with("res://")) {
		src = src.replace("res://", "/");
		dst = dst.replace("res://", "/");
	} else if (src.begins_with("user://") && dst.begins_with("user://")) {
		src = src.replace("user://", "/");
		dst = dst.replace("user://", "/");
	} else if (src.begins_with("/") && dst.begins_with("/")) {
		// Both rooted already.
	} else {
		const String src_begin = src.get_slicec('/', 0);
		const String dst_begin = dst.get_slicec('/', 0);
		if (src_begin != dst_begin) {
			return p_path; // different drives: no relative path exists
		}
		src = src.substr(src_begin.length());
		dst = dst.substr(dst_begin.length());
	}

	const Vector<String> src_dirs = inner_dirs(src);
	const Vector<String> dst_dirs = inner_dirs(dst);
	int64_t common = 0;
	while (common < src_dirs.size() && common < dst_dirs.size() && src_dirs[common] == dst_dirs[common]) {
		common++;
	}
	common--;

	String result = String("../").repeat(int(src_dirs.size() - 1 - common));
	for (int64_t i = common + 1; i < dst_dirs.size(); i++) {
		result += dst_dirs[i] + "/";
	}
	if (result.is_empty()) {
		result = "./";
	}
	return result;
}

String String::path_to_file(const String &p_path) const {
	const String src = replace_char('\\', '/');
	const String dst = p_path.replace_char('\\', '/').get_base_dir();
	const String rel = src.path_to(dst);
	if (rel == dst) {
		return p_path;
	}
	return rel + p_path.get_file();
}

Error String::parse_url(String &r_scheme, String &r_host, int &r_port, String &r_path, String &r_fragment) const {
	r_scheme = String();
	r_host = String();
	r_port = 0;
	r_path = String();
	r_fragment = String();

	String base = *this;
	const int scheme_end = base.find("://");
	if (scheme_end != -1) {
		bool is_scheme = true;
		for (int i = 0; i < scheme_end; i++) {
			const char32_t c = base[i];
			if (!is_ascii_alnum(c) && c != '+' && c != '-' && c != '.') {
				is_scheme = false;
				break;
			}
		}
		if (is_scheme) {
			r_scheme = base.substr(0, scheme_end + 3).to_lower();
			base = base.substr(scheme_end + 3);
		}
	}

	const int hash = base.find_char('#');
	if (hash != -1) {
		r_fragment = base.substr(hash + 1);
		base = base.substr(0, hash);
	}
	const int slash = base.find_char('/');
	if (slash != -1) {
		r_path = base.substr(slash);
		base = base.substr(0, slash);
	}
	const int at = base.find_char('@');
	if (at != -1) {
		base = base.substr(at + 1); // user information is dropped
	}

	if (base.begins_with("[")) {
		const int end = base.rfind_char(']');
		if (end == -1) {
			return ERR_INVALID_PARAMETER;
		}
		r_host = base.substr(1, end - 1);
		base = base.substr(end + 1);
	} else {
		if (base.get_slice_count(":") > 2) {
			return ERR_INVALID_PARAMETER;
		}
		const int colon = base.rfind_char(':');
		if (colon == -1) {
			r_host = base;
			base = String();
		} else {
			r_host = base.substr(0, colon);
			base = base.substr(colon);
		}
	}
	if (r_host.is_empty()) {
		return ERR_INVALID_PARAMETER;
	}
	r_host = r_host.to_lower();

	if (!base.begins_with(":")) {
		return OK;
	}
	base = base.substr(1);
	if (!base.is_valid_int()) {
		r_port = 0;
		return ERR_INVALID_PARAMETER;
	}
	// Range-checked before narrowing, so 2^32 + 80 is not taken as port 80.
	const int64_t port = base.to_int();
	r_port = int(CLAMP<int64_t>(port, INT32_MIN, INT32_MAX));
	if (port < 1 || port > 65535) {
		return ERR_INVALID_PARAMETER;
	}
	return OK;
}
