// Packs a native value tree with msgpack-c, for the benchmarks that compare
// the engine's encodings with it.
#pragma once

#include "bench/core/io/bench_value_dataset.h"

#include <msgpack.h>

inline void pack_native_node(msgpack_packer *p_pk, const NativeNode &p_node) {
	switch (p_node.kind) {
		case NativeNode::NIL:
			msgpack_pack_nil(p_pk);
			break;
		case NativeNode::BOOL:
			p_node.b ? msgpack_pack_true(p_pk) : msgpack_pack_false(p_pk);
			break;
		case NativeNode::INT:
			msgpack_pack_int64(p_pk, p_node.i);
			break;
		case NativeNode::FLOAT:
			msgpack_pack_double(p_pk, p_node.f);
			break;
		case NativeNode::STRING:
			msgpack_pack_str(p_pk, p_node.s.size());
			msgpack_pack_str_body(p_pk, p_node.s.data(), p_node.s.size());
			break;
		case NativeNode::ARRAY:
			msgpack_pack_array(p_pk, p_node.items.size());
			for (const NativeNode &item : p_node.items) {
				pack_native_node(p_pk, item);
			}
			break;
		case NativeNode::MAP:
			msgpack_pack_map(p_pk, p_node.map.size());
			for (const auto &kv : p_node.map) {
				msgpack_pack_str(p_pk, kv.first.size());
				msgpack_pack_str_body(p_pk, kv.first.data(), kv.first.size());
				pack_native_node(p_pk, kv.second);
			}
			break;
	}
}
