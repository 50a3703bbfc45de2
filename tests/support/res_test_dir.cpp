#include "tests/support/res_test_dir.h"

#include "tests/support/file_access_posix.h"

namespace {

String res_root;

String map_res(const String &p_path) {
	if (!res_root.is_empty() && p_path.begins_with("res://")) {
		return res_root.path_join(p_path.substr(6));
	}
	return p_path;
}

class FileAccessResMapped : public FileAccessPosix {
	VXCLASS(FileAccessResMapped, FileAccessPosix);

public:
	String fix_path(const String &p_path) const override { return FileAccessPosix::fix_path(map_res(p_path)); }
};

class DirAccessResMapped : public DirAccessPosix {
	VXCLASS(DirAccessResMapped, DirAccessPosix);

public:
	String fix_path(const String &p_path) const override { return DirAccessPosix::fix_path(map_res(p_path)); }
};

} // namespace

ResTestDir::ResTestDir() {
	std::filesystem::create_directories(root / "res");
	res_root = String((root / "res").string().c_str());
	FileAccess::make_default<FileAccessResMapped>(FileAccess::ACCESS_RESOURCES);
	DirAccess::make_default<DirAccessResMapped>(DirAccess::ACCESS_RESOURCES);
}

ResTestDir::~ResTestDir() {
	res_root = String();
	FileAccess::make_default<FileAccessPosix>(FileAccess::ACCESS_RESOURCES);
	DirAccess::make_default<DirAccessPosix>(DirAccess::ACCESS_RESOURCES);
}

void ResTestDir::write_res(const std::string &p_rel, const std::string &p_text) const {
	std::filesystem::create_directories((root / "res" / p_rel).parent_path());
	write("res/" + p_rel, p_text);
}

void ResTestDir::write_res(const std::string &p_rel, const std::vector<uint8_t> &p_bytes) const {
	std::filesystem::create_directories((root / "res" / p_rel).parent_path());
	write("res/" + p_rel, p_bytes);
}

bool ResTestDir::res_exists(const std::string &p_rel) const {
	return std::filesystem::exists(root / "res" / p_rel);
}
