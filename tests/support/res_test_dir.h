// Maps "res://" to a temporary folder for tests that run without a project
// settings store (which is what names the folder in a real run): while a
// ResTestDir lives, "res://" paths of the file and directory classes map to
// its folder "res" inside a fresh IoTestDir.
#pragma once

#include "tests/support/io_test_dir.h"

class ResTestDir : public IoTestDir {
public:
	// Writes p_text to "res://" + p_rel, creating folders on the way.
	void write_res(const std::string &p_rel, const std::string &p_text) const;
	void write_res(const std::string &p_rel, const std::vector<uint8_t> &p_bytes) const;
	bool res_exists(const std::string &p_rel) const;

	ResTestDir();
	~ResTestDir();
};
