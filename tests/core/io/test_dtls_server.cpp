#include "core/io/dtls_server.h"

#include "core/object/class_db.h"

#include <gtest/gtest.h>

// Stand in for core/io (the packet peer classes): only their names are used.
class PacketPeerUDP : public RefCounted {};
class PacketPeerDTLS : public RefCounted {};

namespace {

class MockDTLSServer : public DTLSServer {
	VXCLASS(MockDTLSServer, DTLSServer);

public:
	Ref<TLSOptions> options;

	Error setup(Ref<TLSOptions> p_options) override {
		options = p_options;
		return OK;
	}
	void stop() override {}
	Ref<PacketPeerDTLS> take_connection(Ref<PacketPeerUDP>) override { return Ref<PacketPeerDTLS>(); }

	static DTLSServer *create_mock(bool) { return memnew(MockDTLSServer); }
};

} // namespace

TEST(DTLSServer, CreatedOnlyWhileAnImplementationIsInstalled) {
	EXPECT_FALSE(DTLSServer::is_available());
	EXPECT_EQ(DTLSServer::create(), nullptr);

	// The TLS module's start.
	DTLSServer::_create = &MockDTLSServer::create_mock;
	DTLSServer::available = true;
	Ref<DTLSServer> a = DTLSServer::create();
	Ref<DTLSServer> b = DTLSServer::create();
	ASSERT_TRUE(a.is_valid());
	EXPECT_NE(a, b);
	EXPECT_TRUE(DTLSServer::is_available());

	// setup reaches the implementation through the script binding too.
	ClassDB::register_class<RefCounted>();
	ClassDB::register_abstract_class<DTLSServer>();
	Callable::CallError ce;
	const Variant options = Variant(TLSOptions::client_unsafe().ptr());
	const Variant *args[] = { &options };
	EXPECT_EQ(int(a->callp("setup", args, 1, ce)), int(OK));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(Object::cast_to<MockDTLSServer>(*a)->options->is_unsafe_client());
	EXPECT_FALSE(ClassDB::has_method("DTLSServer", "stop"));

	// Its end.
	DTLSServer::_create = nullptr;
	DTLSServer::available = false;
	EXPECT_EQ(DTLSServer::create(), nullptr);
}
