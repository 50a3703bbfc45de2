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
	// Host-path operations (renames) see "res://" paths too.
	for (FileAccess::AccessType type : { FileAccess::ACCESS_RESOURCES, FileAccess::ACCESS_FILESYSTEM }) {
		FileAccess::make_default<FileAccessResMapped>(type);
	}
	for (DirAccess::AccessType type : { DirAccess::ACCESS_RESOURCES, DirAccess::ACCESS_FILESYSTEM }) {
		DirAccess::make_default<DirAccessResMapped>(type);
	}
}

ResTestDir::~ResTestDir() {
	res_root = String();
	for (FileAccess::AccessType type : { FileAccess::ACCESS_RESOURCES, FileAccess::ACCESS_FILESYSTEM }) {
		FileAccess::make_default<FileAccessPosix>(type);
	}
	for (DirAccess::AccessType type : { DirAccess::ACCESS_RESOURCES, DirAccess::ACCESS_FILESYSTEM }) {
		DirAccess::make_default<DirAccessPosix>(type);
	}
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
