#include "scene/main/multiplayer_api.h"

#include "core/io/marshalls.h"
#include "core/object/class_db.h"
#include "core/variant/variant_glue.h"

#include <cstring>

namespace {

constexpr uint8_t TYPE_MASK = 0x3F;
constexpr int WIDTH_SHIFT = 6;

// Whether len bytes after an integer header hold its form of width code.
Error check_int_payload(int len, int p_code) {
	switch (p_code) {
		case 0:
			ERR_FAIL_COND_V(len < 1, ERR_INVALID_DATA);
			break;
		case 1:
			ERR_FAIL_COND_V(len < 2, ERR_INVALID_DATA);
			break;
		case 2:
			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			break;
		default:
			ERR_FAIL_COND_V(len < 8, ERR_INVALID_DATA);
			break;
	}
	return OK;
}

} // namespace

// --- Default interface -------------------------------------------------------------

void MultiplayerAPI::set_default_interface(const StringName &p_interface) {
	ERR_FAIL_COND_MSG(!ClassDB::is_parent_class(p_interface, MultiplayerAPI::get_class_static()), vformat("Can't make %s the default multiplayer interface since it does not extend MultiplayerAPI.", p_interface));
	default_interface = String(p_interface);
}

StringName MultiplayerAPI::get_default_interface() {
	return StringName(default_interface);
}

Ref<MultiplayerAPI> MultiplayerAPI::create_default_interface() {
	if (!default_interface.is_empty()) {
		return Ref<MultiplayerAPI>(Object::cast_to<MultiplayerAPI>(ClassDB::instantiate(default_interface)));
	}
	return Ref<MultiplayerAPI>(memnew(MultiplayerAPIExtension));
}

// --- Compact value encoding ----------------------------------------------------------

Error MultiplayerAPI::encode_and_compress_variant(const Variant &p_variant, uint8_t *r_buffer, int &r_len, bool p_allow_object_decoding) {
	const Variant::Type type = p_variant.get_type();
	CRASH_COND(int(type) > TYPE_MASK);
	r_len = 0;
	switch (type) {
		case Variant::BOOL: {
			if (r_buffer) {
				r_buffer[0] = uint8_t(type) | (bool(p_variant) ? 0x80 : 0);
			}
			r_len = 1;
			return OK;
		}
		case Variant::INT: {
			const int64_t value = int64_t(p_variant);
			int code = 3;
			if (value >= INT8_MIN && value <= INT8_MAX) {
				code = 0;
			} else if (value >= INT16_MIN && value <= INT16_MAX) {
				code = 1;
			} else if (value >= INT32_MIN && value <= INT32_MAX) {
				code = 2;
			}
			const int width = 1 << code;
			if (r_buffer) {
				r_buffer[0] = uint8_t(type) | uint8_t(code << WIDTH_SHIFT);
				const uint64_t bits = uint64_t(value);
				for (int i = 0; i < width; i++) {
					r_buffer[1 + i] = uint8_t(bits >> (8 * i));
				}
			}
			r_len = 1 + width;
			return OK;
		}
		default: {
			const Error err = encode_variant(p_variant, r_buffer, r_len, p_allow_object_decoding);
			if (err != OK) {
				return err;
			}
			if (r_buffer) {
				// The standard header's low byte already holds the type number.
				r_buffer[0] = uint8_t(type);
			}
			return OK;
		}
	}
}

Error MultiplayerAPI::decode_and_decompress_variant(Variant &r_variant, const uint8_t *p_buffer, int p_len, int *r_len, bool p_allow_object_decoding) {
	const int len = p_len;
	ERR_FAIL_COND_V(len < 1, ERR_INVALID_DATA);
	const uint8_t header = p_buffer[0];
	const int type = header & TYPE_MASK;
	ERR_FAIL_COND_V(type >= Variant::VARIANT_MAX, ERR_INVALID_DATA);
	switch (type) {
		case Variant::BOOL: {
			r_variant = (header & 0x80) != 0;
			if (r_len) {
				*r_len = 1;
			}
			return OK;
		}
		case Variant::INT: {
			if (r_len) {
				*r_len = 1;
			}
			const int code = header >> WIDTH_SHIFT;
			const Error err = check_int_payload(len - 1, code);
			if (err != OK) {
				return err;
			}
			const int width = 1 << code;
			uint64_t bits = 0;
			for (int i = 0; i < width; i++) {
				bits |= uint64_t(p_buffer[1 + i]) << (8 * i);
			}
			// Sign-extend from the form's width.
			const int shift = 64 - 8 * width;
			const int64_t value = shift > 0 ? int64_t(bits << shift) >> shift : int64_t(bits);
			r_variant = value;
			if (r_len) {
				*r_len += width;
			}
			return OK;
		}
		default:
			return decode_variant(r_variant, p_buffer, len, r_len, p_allow_object_decoding);
	}
}

Error MultiplayerAPI::encode_and_compress_variants(const Variant **p_variants, int p_count, uint8_t *p_buffer, int &r_len, bool *r_raw, bool p_allow_object_decoding) {
	r_len = 0;
	if (p_count == 0) {
		if (r_raw) {
			*r_raw = true;
		}
		return OK;
	}
	if (r_raw && p_count == 1) {
		*r_raw = false;
		const Variant &value = *p_variants[0];
		if (value.get_type() == Variant::PACKED_BYTE_ARRAY) {
			*r_raw = true;
			const PackedByteArray bytes = value;
			if (p_buffer && !bytes.is_empty()) {
				memcpy(p_buffer, bytes.ptr(), size_t(bytes.size()));
			}
			r_len = int(bytes.size());
			return OK;
		}
		return encode_and_compress_variant(value, p_buffer, r_len, p_allow_object_decoding);
	}
	for (int i = 0; i < p_count; i++) {
		int len = 0;
		const Error err = encode_and_compress_variant(*p_variants[i], p_buffer ? p_buffer + r_len : nullptr, len, p_allow_object_decoding);
		if (err != OK) {
			return err;
		}
		r_len += len;
	}
	return OK;
}

Error MultiplayerAPI::decode_and_decompress_variants(Vector<Variant> &r_variants, const uint8_t *p_buffer, int p_len, int &r_len, bool p_raw, bool p_allow_object_decoding) {
	r_len = 0;
	const int argc = int(r_variants.size());
	if (p_raw && argc == 0) {
		return OK;
	}
	ERR_FAIL_COND_V(p_raw && argc != 1, ERR_INVALID_DATA);
	if (p_raw) {
		ERR_FAIL_COND_V(p_len < 0, ERR_INVALID_DATA);
		r_len = p_len;
		PackedByteArray bytes;
		bytes.resize(p_len);
		if (p_len > 0) {
			memcpy(bytes.ptrw(), p_buffer, size_t(p_len));
		}
		r_variants.write[0] = bytes;
		return OK;
	}
	for (int i = 0; i < argc; i++) {
		ERR_FAIL_COND_V_MSG(r_len >= p_len, ERR_INVALID_DATA, "Invalid packet received. Size too small.");
		int vlen = 0;
		const Error err = decode_and_decompress_variant(r_variants.write[i], &p_buffer[r_len], p_len - r_len, &vlen, p_allow_object_decoding);
		ERR_FAIL_COND_V_MSG(err != OK, err, "Invalid packet received. Unable to decode state variable.");
		r_len += vlen;
	}
	return OK;
}

// --- Script interface ------------------------------------------------------------

Error MultiplayerAPI::_rpc_bind(int p_peer, Object *p_object, const StringName &p_method, const Array &p_args) {
	const int argc = int(p_args.size());
	Vector<Variant> args;
	args.resize(argc);
	Vector<const Variant *> argp;
	argp.resize(argc);
	for (int i = 0; i < argc; i++) {
		args.write[i] = p_args[i];
	}
	for (int i = 0; i < argc; i++) {
		argp.write[i] = &args[i];
	}
	return rpcp(p_object, p_peer, p_method, argc > 0 ? argp.ptrw() : nullptr, argc);
}

PackedInt32Array MultiplayerAPI::_get_peers_bind() {
	const Vector<int> ids = get_peer_ids();
	PackedInt32Array out;
	out.resize(ids.size());
	for (int64_t i = 0; i < ids.size(); i++) {
		out.write[i] = ids[i];
	}
	return out;
}

void MultiplayerAPI::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("has_multiplayer_peer"), &MultiplayerAPI::has_multiplayer_peer);
	ClassDB::bind_method(D_METHOD("get_multiplayer_peer"), &MultiplayerAPI::get_multiplayer_peer);
	ClassDB::bind_method(D_METHOD("set_multiplayer_peer", "peer"), &MultiplayerAPI::set_multiplayer_peer);
	ClassDB::bind_method(D_METHOD("get_unique_id"), &MultiplayerAPI::get_unique_id);
	ClassDB::bind_method(D_METHOD("is_server"), &MultiplayerAPI::is_server);
	ClassDB::bind_method(D_METHOD("get_remote_sender_id"), &MultiplayerAPI::get_remote_sender_id);
	ClassDB::bind_method(D_METHOD("poll"), &MultiplayerAPI::poll);
	ClassDB::bind_method(D_METHOD("rpc", "peer", "object", "method", "arguments"), &MultiplayerAPI::_rpc_bind, Array());
	ClassDB::bind_method(D_METHOD("object_configuration_add", "object", "configuration"), &MultiplayerAPI::object_configuration_add);
	ClassDB::bind_method(D_METHOD("object_configuration_remove", "object", "configuration"), &MultiplayerAPI::object_configuration_remove);
	ClassDB::bind_method(D_METHOD("get_peers"), &MultiplayerAPI::_get_peers_bind);

	ClassDB::add_property(cls, PropertyInfo(Variant::OBJECT, "multiplayer_peer", PROPERTY_HINT_RESOURCE_TYPE, "MultiplayerPeer", PROPERTY_USAGE_NONE), "set_multiplayer_peer", "get_multiplayer_peer");

	ClassDB::bind_static_method(cls, D_METHOD("set_default_interface", "interface_name"), &MultiplayerAPI::set_default_interface);
	ClassDB::bind_static_method(cls, D_METHOD("get_default_interface"), &MultiplayerAPI::get_default_interface);
	ClassDB::bind_static_method(cls, D_METHOD("create_default_interface"), &MultiplayerAPI::create_default_interface);

	ClassDB::add_signal(cls, MethodInfo("peer_connected", PropertyInfo(Variant::INT, "id")));
	ClassDB::add_signal(cls, MethodInfo("peer_disconnected", PropertyInfo(Variant::INT, "id")));
	ClassDB::add_signal(cls, MethodInfo("connected_to_server"));
	ClassDB::add_signal(cls, MethodInfo("connection_failed"));
	ClassDB::add_signal(cls, MethodInfo("server_disconnected"));

	ClassDB::bind_integer_constant(cls, "RPCMode", "RPC_MODE_DISABLED", RPC_MODE_DISABLED);
	ClassDB::bind_integer_constant(cls, "RPCMode", "RPC_MODE_ANY_PEER", RPC_MODE_ANY_PEER);
	ClassDB::bind_integer_constant(cls, "RPCMode", "RPC_MODE_AUTHORITY", RPC_MODE_AUTHORITY);
}

// --- MultiplayerAPIExtension ---------------------------------------------------------

void MultiplayerAPIExtension::_bind_methods() {
	VXVIRTUAL_BIND(_poll);
	VXVIRTUAL_BIND(_set_multiplayer_peer, "multiplayer_peer");
	VXVIRTUAL_BIND(_get_multiplayer_peer);
	VXVIRTUAL_BIND(_get_unique_id);
	VXVIRTUAL_BIND(_get_peer_ids);
	VXVIRTUAL_BIND(_rpc, "peer", "object", "method", "args");
	VXVIRTUAL_BIND(_get_remote_sender_id);
	VXVIRTUAL_BIND(_object_configuration_add, "object", "configuration");
	VXVIRTUAL_BIND(_object_configuration_remove, "object", "configuration");
}

Error MultiplayerAPIExtension::poll() {
	Error err = OK;
	_vxvirtual__poll_call(err);
	return err;
}

void MultiplayerAPIExtension::set_multiplayer_peer(const Ref<MultiplayerPeer> &p_peer) {
	_vxvirtual__set_multiplayer_peer_call(p_peer);
}

Ref<MultiplayerPeer> MultiplayerAPIExtension::get_multiplayer_peer() {
	Ref<MultiplayerPeer> peer;
	_vxvirtual__get_multiplayer_peer_call(peer);
	return peer;
}

int MultiplayerAPIExtension::get_unique_id() {
	int id = MultiplayerPeer::TARGET_PEER_SERVER;
	_vxvirtual__get_unique_id_call(id);
	return id;
}

Vector<int> MultiplayerAPIExtension::get_peer_ids() {
	PackedInt32Array ids;
	_vxvirtual__get_peer_ids_call(ids);
	Vector<int> out;
	out.resize(ids.size());
	for (int64_t i = 0; i < ids.size(); i++) {
		out.write[i] = ids[i];
	}
	return out;
}

Error MultiplayerAPIExtension::rpcp(Object *p_obj, int p_peer_id, const StringName &p_method, const Variant **p_arg, int p_argcount) {
	if (!_vxvirtual__rpc_overridden()) {
		return ERR_UNAVAILABLE;
	}
	Array args;
	for (int i = 0; i < p_argcount; i++) {
		args.push_back(*p_arg[i]);
	}
	Error err = FAILED;
	_vxvirtual__rpc_call(p_peer_id, p_obj, p_method, args, err);
	return err;
}

int MultiplayerAPIExtension::get_remote_sender_id() {
	int id = 0;
	_vxvirtual__get_remote_sender_id_call(id);
	return id;
}

Error MultiplayerAPIExtension::object_configuration_add(Object *p_obj, Variant p_config) {
	Error err = ERR_UNAVAILABLE;
	_vxvirtual__object_configuration_add_call(p_obj, p_config, err);
	return err;
}

Error MultiplayerAPIExtension::object_configuration_remove(Object *p_obj, Variant p_config) {
	Error err = ERR_UNAVAILABLE;
	_vxvirtual__object_configuration_remove_call(p_obj, p_config, err);
	return err;
}
