#include "scene/main/multiplayer_api.h"
#include "scene/main/multiplayer_peer.h"

#include "core/object/class_db.h"
#include "tests/support/child_check.h"
#include "tests/support/scripted_instance.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

class MultiplayerTest : public ::testing::Test {
protected:
	void SetUp() override {
		MultiplayerPeer::initialize_class();
		OfflineMultiplayerPeer::initialize_class();
		MultiplayerPeerExtension::initialize_class();
		MultiplayerAPI::initialize_class();
		MultiplayerAPIExtension::initialize_class();
		ClassDB::register_abstract_class<MultiplayerAPI>();
		ClassDB::register_class<MultiplayerAPIExtension>();
	}
};

std::vector<uint8_t> encode(const Variant &p_value) {
	int len = 0;
	EXPECT_EQ(MultiplayerAPI::encode_and_compress_variant(p_value, nullptr, len, false), OK);
	std::vector<uint8_t> out(size_t(len), 0xEE);
	int written = -1;
	EXPECT_EQ(MultiplayerAPI::encode_and_compress_variant(p_value, out.data(), written, false), OK);
	EXPECT_EQ(written, len); // measuring and writing agree
	return out;
}

// --- Compact encoding ---------------------------------------------------------------

TEST_F(MultiplayerTest, CompactFormsOfBooleansAndIntegers) {
	struct Case {
		Variant value;
		std::vector<uint8_t> bytes;
	};
	const Case cases[] = {
		{ false, { 0x01 } },
		{ true, { 0x81 } },
		{ 0, { 0x02, 0x00 } },
		{ 5, { 0x02, 0x05 } },
		{ -1, { 0x02, 0xFF } },
		{ 127, { 0x02, 0x7F } },
		{ 128, { 0x42, 0x80, 0x00 } },
		{ -129, { 0x42, 0x7F, 0xFF } },
		{ 300, { 0x42, 0x2C, 0x01 } },
		{ -32768, { 0x42, 0x00, 0x80 } },
		{ 32768, { 0x82, 0x00, 0x80, 0x00, 0x00 } },
		{ 100000, { 0x82, 0xA0, 0x86, 0x01, 0x00 } },
		{ int64_t(INT32_MIN), { 0x82, 0x00, 0x00, 0x00, 0x80 } },
		{ int64_t(2147483648LL), { 0xC2, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00 } },
		{ int64_t(INT64_MIN), { 0xC2, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80 } },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(encode(c.value), c.bytes) << String(c.value).utf8().get_data();
		Variant back;
		int used = 0;
		ASSERT_EQ(MultiplayerAPI::decode_and_decompress_variant(back, c.bytes.data(), int(c.bytes.size()), &used, false), OK);
		EXPECT_EQ(back, c.value);
		EXPECT_EQ(back.get_type(), c.value.get_type());
		EXPECT_EQ(used, int(c.bytes.size()));
	}
}

TEST_F(MultiplayerTest, DecoderAcceptsAnyFormAndRefusesShortOrUnknown) {
	struct Good {
		std::vector<uint8_t> bytes;
		Variant value;
	};
	const Good goods[] = {
		{ { 0x41 }, false }, // bit 6 ignored
		{ { 0xC1 }, true },
		{ { 0xC2, 0x05, 0, 0, 0, 0, 0, 0, 0 }, 5 }, // non-minimal form
		{ { 0x82, 0xFF, 0xFF, 0xFF, 0xFF }, -1 },
	};
	for (const Good &g : goods) {
		Variant v;
		ASSERT_EQ(MultiplayerAPI::decode_and_decompress_variant(v, g.bytes.data(), int(g.bytes.size()), nullptr, false), OK);
		EXPECT_EQ(v, g.value);
	}

	struct Bad {
		std::vector<uint8_t> bytes;
		const char *message;
	};
	const Bad bads[] = {
		{ {}, "len < 1" },
		{ { 0x02 }, "len < 1" },
		{ { 0x42, 0x7F }, "len < 2" },
		{ { 0x82, 1, 2, 3 }, "len < 4" },
		{ { 0xC2, 1, 2, 3, 4, 5, 6, 7 }, "len < 8" },
		{ { 0x27 }, "type >= Variant::VARIANT_MAX" },
		{ { 0x3F }, "type >= Variant::VARIANT_MAX" },
	};
	for (const Bad &b : bads) {
		ErrorCapture errors;
		Variant v = "kept";
		const uint8_t dummy = 0;
		EXPECT_EQ(MultiplayerAPI::decode_and_decompress_variant(v, b.bytes.empty() ? &dummy : b.bytes.data(), int(b.bytes.size()), nullptr, false), ERR_INVALID_DATA);
		EXPECT_TRUE(errors.contains(b.message)) << b.message;
		EXPECT_EQ(v, Variant("kept"));
	}
}

TEST_F(MultiplayerTest, OtherTypesUseTheStandardEncoding) {
	const Variant values[] = { String("héllo"), Vector2(1.5, -2), Variant(), PackedByteArray({ 1, 2, 3 }), Array({ 1, true, "x" }) };
	for (const Variant &value : values) {
		const std::vector<uint8_t> bytes = encode(value);
		ASSERT_FALSE(bytes.empty());
		EXPECT_EQ(bytes[0], uint8_t(value.get_type()));
		Variant back;
		int used = 0;
		ASSERT_EQ(MultiplayerAPI::decode_and_decompress_variant(back, bytes.data(), int(bytes.size()), &used, false), OK);
		EXPECT_EQ(back, value);
		EXPECT_EQ(used, int(bytes.size()));
	}
}

TEST_F(MultiplayerTest, ListsAndTheRawForm) {
	int len = -1;
	bool raw = false;
	EXPECT_EQ(MultiplayerAPI::encode_and_compress_variants(nullptr, 0, nullptr, len, &raw), OK);
	EXPECT_EQ(len, 0);
	EXPECT_TRUE(raw);

	const Variant bytes = PackedByteArray({ 9, 8, 7 });
	const Variant *one[] = { &bytes };
	uint8_t buffer[32] = {};
	raw = false;
	EXPECT_EQ(MultiplayerAPI::encode_and_compress_variants(one, 1, buffer, len, &raw), OK);
	EXPECT_TRUE(raw);
	ASSERT_EQ(len, 3);
	EXPECT_EQ(buffer[0], 9);
	EXPECT_EQ(buffer[2], 7);
	// Without the raw flag the array is a compact value like any other.
	EXPECT_EQ(MultiplayerAPI::encode_and_compress_variants(one, 1, nullptr, len), OK);
	EXPECT_EQ(len, int(encode(bytes).size()));

	const Variant number = 300;
	const Variant *single_int[] = { &number };
	raw = true;
	EXPECT_EQ(MultiplayerAPI::encode_and_compress_variants(single_int, 1, buffer, len, &raw), OK);
	EXPECT_FALSE(raw);
	EXPECT_EQ(len, 3);

	const Variant a = 1, b = 300, c = true;
	const Variant *three[] = { &a, &b, &c };
	EXPECT_EQ(MultiplayerAPI::encode_and_compress_variants(three, 3, buffer, len), OK);
	const uint8_t expected[] = { 0x02, 0x01, 0x42, 0x2C, 0x01, 0x81 };
	ASSERT_EQ(len, 6);
	EXPECT_EQ(memcmp(buffer, expected, 6), 0);

	Vector<Variant> values;
	values.resize(3);
	int used = 0;
	ASSERT_EQ(MultiplayerAPI::decode_and_decompress_variants(values, expected, 6, used), OK);
	EXPECT_EQ(used, 6);
	EXPECT_EQ(values[1], Variant(300));
	EXPECT_EQ(values[2], Variant(true));

	values.clear();
	values.resize(4);
	{
		ErrorCapture errors;
		EXPECT_EQ(MultiplayerAPI::decode_and_decompress_variants(values, expected, 6, used), ERR_INVALID_DATA);
		EXPECT_TRUE(errors.contains("Invalid packet received. Size too small."));
	}
	EXPECT_EQ(values[2], Variant(true)); // the three decoded values stay
	EXPECT_EQ(values[3], Variant());

	// Raw decoding.
	values.clear();
	values.resize(1);
	ASSERT_EQ(MultiplayerAPI::decode_and_decompress_variants(values, expected, 0, used, true), OK);
	EXPECT_EQ(used, 0);
	EXPECT_EQ(values[0], Variant(PackedByteArray()));
	values.resize(2);
	{
		ErrorCapture errors;
		EXPECT_EQ(MultiplayerAPI::decode_and_decompress_variants(values, expected, 6, used, true), ERR_INVALID_DATA);
		EXPECT_TRUE(errors.contains("p_raw && argc != 1"));
	}
	// A broken value in a list names the state variable.
	const uint8_t broken[] = { 0x02, 0x01, 0x42, 0x2C };
	values.resize(2);
	{
		ErrorCapture errors;
		EXPECT_EQ(MultiplayerAPI::decode_and_decompress_variants(values, broken, 4, used), ERR_INVALID_DATA);
		EXPECT_TRUE(errors.contains("Unable to decode state variable."));
	}
}

// --- Peers ------------------------------------------------------------------------

TEST_F(MultiplayerTest, OfflinePeerAndBaseSettings) {
	Ref<OfflineMultiplayerPeer> peer;
	peer.instantiate();
	EXPECT_EQ(peer->get_transfer_channel(), 0);
	EXPECT_EQ(peer->get_transfer_mode(), MultiplayerPeer::TRANSFER_MODE_RELIABLE);
	EXPECT_FALSE(peer->is_refusing_new_connections());
	EXPECT_FALSE(peer->is_server_relay_supported());
	peer->set_transfer_mode(MultiplayerPeer::TransferMode(0));
	EXPECT_EQ(peer->get_transfer_mode(), MultiplayerPeer::TRANSFER_MODE_UNRELIABLE);
	peer->set_refuse_new_connections(true);
	EXPECT_TRUE(peer->is_refusing_new_connections());

	const uint8_t data[] = { 1, 2, 3 };
	EXPECT_EQ(peer->put_packet(data, 3), OK);
	EXPECT_EQ(peer->get_available_packet_count(), 0);
	const uint8_t *got = data;
	int size = 7;
	EXPECT_EQ(peer->get_packet(&got, size), OK);
	EXPECT_EQ(got, nullptr);
	EXPECT_EQ(size, 0);
	EXPECT_TRUE(peer->is_server());
	EXPECT_EQ(peer->get_unique_id(), 1);
	EXPECT_EQ(peer->get_connection_status(), MultiplayerPeer::CONNECTION_CONNECTED);

	for (int i = 0; i < 2000; i++) {
		const uint32_t id = peer->generate_unique_id();
		ASSERT_GE(id, 2u);
		ASSERT_EQ(id & 0x80000000u, 0u);
	}
}

using ScriptedPeer = ScriptedObject<MultiplayerPeerExtension>;

TEST_F(MultiplayerTest, PeerExtensionMovesScriptPackets) {
	ScriptedPeer s;
	PackedByteArray next = { 4, 5, 6 };
	s.script->methods["_get_packet_script"] = [&next](const Variant **, int, Callable::CallError &) { return Variant(next); };
	Vector<PackedByteArray> sent;
	s.script->methods["_put_packet_script"] = [&sent](const Variant **p_args, int, Callable::CallError &) {
		sent.push_back(*p_args[0]);
		return Variant(int64_t(OK));
	};
	const uint8_t *got = nullptr;
	int size = 0;
	ASSERT_EQ(s.object->get_packet(&got, size), OK);
	ASSERT_EQ(size, 3);
	EXPECT_EQ(got[0], 4);
	EXPECT_EQ(got[2], 6);
	next.clear();
	EXPECT_EQ(s.object->get_packet(&got, size), ERR_UNAVAILABLE);

	EXPECT_EQ(s.object->put_packet(nullptr, 0), OK);
	ASSERT_EQ(sent.size(), 1);
	EXPECT_TRUE(sent[0].is_empty());
	{
		ErrorCapture errors;
		EXPECT_EQ(s.object->put_packet(nullptr, -1), ERR_INVALID_PARAMETER);
		EXPECT_EQ(sent.size(), 1);
	}

	// The script's refusal setter replaces the stored flag.
	s.script->methods["_set_refuse_new_connections"] = [](const Variant **, int, Callable::CallError &) { return Variant(); };
	s.object->set_refuse_new_connections(true);
	EXPECT_FALSE(s.object->is_refusing_new_connections());
}

// The missing-override reports come once per process, so the first calls are
// made in a child process of their own.
void check_missing_overrides_report_once() {
	Ref<MultiplayerPeerExtension> peer;
	peer.instantiate();
	const uint8_t *got = nullptr;
	int size = 0;
	{
		ErrorCapture errors;
		CHILD_CHECK(peer->get_packet(&got, size) == FAILED);
		CHILD_CHECK(peer->put_packet(nullptr, 0) == FAILED);
		CHILD_CHECK(peer->get_unique_id() == 0);
		CHILD_CHECK(errors.contains("MultiplayerPeerExtension::_get_packet_native is unimplemented!"));
		CHILD_CHECK(errors.contains("MultiplayerPeerExtension::_put_packet_native is unimplemented!"));
		CHILD_CHECK(errors.contains("Required virtual method MultiplayerPeerExtension::_get_unique_id must be overridden before calling."));
	}
	{
		ErrorCapture errors;
		CHILD_CHECK(peer->get_packet(&got, size) == FAILED);
		CHILD_CHECK(peer->get_unique_id() == 0);
		CHILD_CHECK(errors.count_reports() == 0u);
	}
	peer.unref();
	std::_Exit(0);
}

TEST_F(MultiplayerTest, PeerExtensionWithoutOverrides) {
	EXPECT_EXIT(check_missing_overrides_report_once(), testing::ExitedWithCode(0), "");

	Ref<MultiplayerPeerExtension> peer;
	peer.instantiate();
	peer->set_refuse_new_connections(true);
	EXPECT_TRUE(peer->is_refusing_new_connections());
	EXPECT_FALSE(peer->is_server_relay_supported());
	EXPECT_EQ(ClassDB::class_get_default_property_value("MultiplayerPeerExtension", "transfer_mode"), Variant(int64_t(MultiplayerPeer::TRANSFER_MODE_RELIABLE)));
}

// --- Interface ---------------------------------------------------------------------

void check_default_interface_names() {
	// The abstract base passes the check but cannot be made.
	MultiplayerAPI::set_default_interface("MultiplayerAPI");
	CHILD_CHECK(MultiplayerAPI::get_default_interface() == StringName("MultiplayerAPI"));
	{
		ErrorCapture errors;
		CHILD_CHECK(MultiplayerAPI::create_default_interface().is_null());
	}
	MultiplayerAPI::set_default_interface("MultiplayerAPIExtension");
	CHILD_CHECK(MultiplayerAPI::create_default_interface().is_valid());
	std::_Exit(0);
}

TEST_F(MultiplayerTest, DefaultInterfaceAndExtensionDefaults) {
	ASSERT_EQ(MultiplayerAPI::get_default_interface(), StringName());
	Ref<MultiplayerAPI> api = MultiplayerAPI::create_default_interface();
	ASSERT_TRUE(api.is_valid());
	EXPECT_NE(Object::cast_to<MultiplayerAPIExtension>(api.ptr()), nullptr);
	{
		ErrorCapture errors;
		EXPECT_EQ(api->get_unique_id(), 1);
		EXPECT_TRUE(api->is_server());
		EXPECT_FALSE(api->has_multiplayer_peer());
		EXPECT_TRUE(api->get_peer_ids().is_empty());
		EXPECT_EQ(api->poll(), OK);
		EXPECT_EQ(api->rpcp(nullptr, 0, "f", nullptr, 0), ERR_UNAVAILABLE);
		EXPECT_EQ(api->object_configuration_add(nullptr, Variant()), ERR_UNAVAILABLE);
		EXPECT_EQ(api->object_configuration_remove(nullptr, Variant()), ERR_UNAVAILABLE);
		EXPECT_EQ(errors.count_reports(), 0u);
	}

	{
		ErrorCapture errors;
		MultiplayerAPI::set_default_interface("Node");
		EXPECT_TRUE(errors.contains("Can't make Node the default multiplayer interface since it does not extend MultiplayerAPI."));
		EXPECT_EQ(MultiplayerAPI::get_default_interface(), StringName());
	}
	// A name once set cannot be taken back in this process: the rest runs in
	// a child process.
	EXPECT_EXIT(check_default_interface_names(), testing::ExitedWithCode(0), "");
}

TEST_F(MultiplayerTest, ScriptedInterfaceReceivesRemoteCalls) {
	ScriptedObject<MultiplayerAPIExtension> s;
	Ref<MultiplayerAPIExtension> api = s.object;
	ScriptedInstance *script = s.script;
	Array received;
	script->methods["_rpc"] = [&received](const Variant **p_args, int p_count, Callable::CallError &) {
		for (int i = 0; i < p_count; i++) {
			received.push_back(*p_args[i]);
		}
		return Variant(int64_t(OK));
	};
	// A peer override that hands back something that is no peer.
	Ref<RefCounted> not_a_peer;
	not_a_peer.instantiate();
	script->methods["_get_multiplayer_peer"] = [&not_a_peer](const Variant **, int, Callable::CallError &) { return Variant(not_a_peer.ptr()); };

	const Variant a = 7, b = "x";
	const Variant *args[] = { &a, &b };
	EXPECT_EQ(api->rpcp(api.ptr(), 2, "hello", args, 2), OK);
	ASSERT_EQ(received.size(), 4);
	EXPECT_EQ(received[0], Variant(2));
	EXPECT_EQ(Object::cast_to<Object>(received[1]), api.ptr());
	EXPECT_EQ(received[2], Variant(StringName("hello")));
	EXPECT_EQ(received[3], Variant(Array({ 7, "x" })));
	EXPECT_FALSE(api->has_multiplayer_peer());
}

} // namespace
