// One nested value for the encoding and JSON benchmarks, built the same way
// as an engine Variant tree and as a plain native tree for the peer
// libraries: 200 records, each a dictionary of an id, a name, a score, a flag,
// a list of 8 integers and a nested dictionary of two floats.
#pragma once

#include "core/string/string_name.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct NativeNode {
	enum Kind {
		NIL,
		BOOL,
		INT,
		FLOAT,
		STRING,
		ARRAY,
		MAP,
	} kind = NIL;
	bool b = false;
	int64_t i = 0;
	double f = 0;
	std::string s;
	std::vector<NativeNode> items;
	std::vector<std::pair<std::string, NativeNode>> map;
};

inline NativeNode native_int(int64_t p_v) {
	NativeNode n;
	n.kind = NativeNode::INT;
	n.i = p_v;
	return n;
}

inline NativeNode native_float(double p_v) {
	NativeNode n;
	n.kind = NativeNode::FLOAT;
	n.f = p_v;
	return n;
}

inline NativeNode native_string(const std::string &p_v) {
	NativeNode n;
	n.kind = NativeNode::STRING;
	n.s = p_v;
	return n;
}

inline void make_value_dataset(Variant &r_variant, NativeNode &r_native) {
	// As start-up does: container typings hold interned names.
	static const bool names_ready = [] {
		StringName::setup();
		return true;
	}();
	(void)names_ready;
	Array records;
	r_native = NativeNode();
	r_native.kind = NativeNode::ARRAY;
	for (int r = 0; r < 200; r++) {
		Dictionary d;
		NativeNode n;
		n.kind = NativeNode::MAP;
		const std::string name = "record number " + std::to_string(r);
		d["id"] = int64_t(r * 7919);
		n.map.emplace_back("id", native_int(r * 7919));
		d["name"] = String(name.c_str());
		n.map.emplace_back("name", native_string(name));
		d["score"] = r * 0.37 + 0.125;
		n.map.emplace_back("score", native_float(r * 0.37 + 0.125));
		d["active"] = (r % 3) == 0;
		NativeNode flag;
		flag.kind = NativeNode::BOOL;
		flag.b = (r % 3) == 0;
		n.map.emplace_back("active", flag);
		Array list;
		NativeNode nlist;
		nlist.kind = NativeNode::ARRAY;
		for (int k = 0; k < 8; k++) {
			list.push_back(int64_t(r * k - 100));
			nlist.items.push_back(native_int(r * k - 100));
		}
		d["values"] = list;
		n.map.emplace_back("values", nlist);
		Dictionary pos;
		NativeNode npos;
		npos.kind = NativeNode::MAP;
		pos["x"] = r * 1.5;
		pos["y"] = -r * 2.25;
		npos.map.emplace_back("x", native_float(r * 1.5));
		npos.map.emplace_back("y", native_float(-r * 2.25));
		d["position"] = pos;
		n.map.emplace_back("position", npos);
		records.push_back(d);
		r_native.items.push_back(n);
	}
	r_variant = records;
}
