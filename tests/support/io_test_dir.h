// A fresh host folder per test for the file and directory tests, removed
// afterwards. While it lives, TestOS answers it as the temporary folder and
// as the user data root, so "user://" and temporary files land inside it,
// and a Time singleton exists (as after start-up) for temporary names.
#pragma once

#include "core/io/file_access.h"
#include "core/string/ustring.h"
#include "tests/support/test_os.h"

#include <filesystem>
#include <string>
#include <vector>

class Time;

class IoTestDir {
	String saved_user_root;
	String saved_temp;
	Time *owned_time = nullptr;

public:
	std::filesystem::path root;

	IoTestDir();
	~IoTestDir();

	// Absolute host path of p_rel inside the folder, as engine text.
	String path(const std::string &p_rel) const;
	std::string host(const std::string &p_rel) const { return (root / p_rel).string(); }
	// The folder "user://" stands for.
	std::filesystem::path user_dir() const;

	void write(const std::string &p_rel, const std::vector<uint8_t> &p_bytes) const;
	void write(const std::string &p_rel, const std::string &p_text) const;
	std::vector<uint8_t> read(const std::string &p_rel) const;
};

// The bytes of a text, for comparisons with file contents.
std::vector<uint8_t> bytes(const std::string &p_text);
// Every byte from the handle's position to its end (what a read gave).
std::vector<uint8_t> read_all(const Ref<FileAccess> &p_f);
