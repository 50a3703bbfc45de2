#include "core/crypto/crypto.h"

#include "core/object/class_db.h"
#include "tests/support/test_bytes.h"
#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string str(const String &p_text) {
	return std::string(p_text.utf8().get_data());
}

// Stand-ins for the TLS module's classes: they record what they were asked.
class MockKey : public CryptoKey {
	VXCLASS(MockKey, CryptoKey);

public:
	bool public_only = false;
	String loaded_path;
	String saved_path;
	bool saved_public_only = false;
	Error save_result = OK;

	Error load(const String &p_path, bool p_public_only) override {
		loaded_path = p_path;
		public_only = p_public_only;
		return ERR_FILE_NOT_FOUND; // the loader must not care
	}
	Error save(const String &p_path, bool p_public_only) override {
		saved_path = p_path;
		saved_public_only = p_public_only;
		return save_result;
	}
	String save_to_string(bool) override { return String(); }
	Error load_from_string(const String &, bool) override { return OK; }
	bool is_public_only() const override { return public_only; }

	static CryptoKey *create_mock(bool) { return memnew(MockKey); }
};

class MockCertificate : public X509Certificate {
	VXCLASS(MockCertificate, X509Certificate);

public:
	String loaded_path;
	String saved_path;

	Error load(const String &p_path) override {
		loaded_path = p_path;
		return OK;
	}
	Error load_from_memory(const uint8_t *, int) override { return OK; }
	Error save(const String &p_path) override {
		saved_path = p_path;
		return OK;
	}
	String save_to_string() override { return String(); }
	Error load_from_string(const String &) override { return OK; }

	static X509Certificate *create_mock(bool) { return memnew(MockCertificate); }
};

// "HMAC" that concatenates the hash type, the key and the data, so the test
// sees that every piece arrived in order.
class MockHMAC : public HMACContext {
	VXCLASS(MockHMAC, HMACContext);

	PackedByteArray acc;

public:
	static inline bool fail_start = false;

	Error start(HashingContext::HashType p_type, const PackedByteArray &p_key) override {
		if (fail_start) {
			return ERR_INVALID_PARAMETER;
		}
		acc.push_back(uint8_t(p_type));
		acc.append_array(p_key);
		return OK;
	}
	Error update(const PackedByteArray &p_data) override {
		acc.append_array(p_data);
		return OK;
	}
	PackedByteArray finish() override { return acc; }

	static HMACContext *create_mock(bool) { return memnew(MockHMAC); }
};

class MockCrypto : public Crypto {
	VXCLASS(MockCrypto, Crypto);

public:
	PackedByteArray generate_random_bytes(int p_bytes) override {
		PackedByteArray out;
		out.resize(p_bytes);
		return out;
	}
	Ref<CryptoKey> generate_rsa(int) override { return Ref<CryptoKey>(); }
	Ref<X509Certificate> generate_self_signed_certificate(Ref<CryptoKey>, const String &, const String &, const String &) override { return Ref<X509Certificate>(); }
	PackedByteArray sign(HashingContext::HashType, const PackedByteArray &, Ref<CryptoKey>) override { return PackedByteArray(); }
	bool verify(HashingContext::HashType, const PackedByteArray &, const PackedByteArray &, Ref<CryptoKey>) override { return false; }
	PackedByteArray encrypt(Ref<CryptoKey>, const PackedByteArray &) override { return PackedByteArray(); }
	PackedByteArray decrypt(Ref<CryptoKey>, const PackedByteArray &) override { return PackedByteArray(); }
};

// Installs the mock hooks for one test and empties them afterwards, as the
// TLS module's start and end do.
class CryptoHooks {
public:
	CryptoHooks() {
		CryptoKey::_create = &MockKey::create_mock;
		X509Certificate::_create = &MockCertificate::create_mock;
		HMACContext::_create = &MockHMAC::create_mock;
	}
	~CryptoHooks() {
		CryptoKey::_create = nullptr;
		X509Certificate::_create = nullptr;
		HMACContext::_create = nullptr;
		MockHMAC::fail_start = false;
	}
};

void register_crypto_classes() {
	ClassDB::register_class<RefCounted>();
	ClassDB::register_class<Resource>();
	ClassDB::register_custom_instance_class<X509Certificate>();
	ClassDB::register_custom_instance_class<CryptoKey>();
	ClassDB::register_custom_instance_class<HMACContext>();
	ClassDB::register_custom_instance_class<Crypto>();
	ClassDB::register_abstract_class<TLSOptions>();
}

} // namespace

TEST(Crypto, ConstantTimeCompare) {
	MockCrypto crypto;
	struct Case {
		const char *a;
		const char *b;
		bool equal;
	};
	const Case cases[] = {
		{ "", "", true },
		{ "00", "", false },
		{ "0102", "010203", false },
		{ "a1b2c3", "a1b2c3", true },
		{ "a1b2c3", "a1b2c4", false },
		{ "01b2c3", "a1b2c3", false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(crypto.constant_time_compare(hex_bytes(c.a), hex_bytes(c.b)), c.equal) << c.a << " " << c.b;
	}
}

TEST(Crypto, WithoutTheTLSModuleCreationGivesNull) {
	register_crypto_classes();
	{
		ErrorCapture errors;
		EXPECT_EQ(Crypto::create(), nullptr);
		EXPECT_TRUE(errors.contains("Crypto is not available when the mbedtls module is disabled."));
		EXPECT_EQ(HMACContext::create(), nullptr);
		EXPECT_TRUE(errors.contains("HMACContext is not available when the mbedtls module is disabled."));
	}
	{
		ErrorCapture errors;
		EXPECT_EQ(CryptoKey::create(), nullptr);
		EXPECT_EQ(X509Certificate::create(), nullptr);
		EXPECT_EQ(errors.count_reports(), 0u);
	}
	{
		// Scripts instantiate through the same create functions.
		ErrorCapture errors;
		EXPECT_EQ(ClassDB::instantiate("Crypto"), nullptr);
		EXPECT_TRUE(errors.contains("Crypto is not available"));
		EXPECT_EQ(ClassDB::instantiate("CryptoKey"), nullptr);
	}
	{
		MockCrypto crypto;
		ErrorCapture errors;
		EXPECT_TRUE(crypto.hmac_digest(HashingContext::HASH_SHA256, hex_bytes("01"), hex_bytes("02")).is_empty());
		EXPECT_TRUE(errors.contains("HMAC is not available without mbedtls module."));
	}
	Ref<ResourceFormatLoaderCrypto> loader;
	loader.instantiate();
	EXPECT_TRUE(loader->load("res://a.crt").is_null());
}

TEST(Crypto, HMACDigestGoesThroughTheInstalledContext) {
	CryptoHooks hooks;
	MockCrypto crypto;
	EXPECT_EQ(hex_text(crypto.hmac_digest(HashingContext::HASH_SHA1, hex_bytes("aabb"), hex_bytes("cc"))), "01aabbcc");

	MockHMAC::fail_start = true;
	ErrorCapture errors;
	EXPECT_TRUE(crypto.hmac_digest(HashingContext::HASH_SHA1, hex_bytes("aabb"), hex_bytes("cc")).is_empty());
	EXPECT_TRUE(errors.contains("Condition \"err != OK\" is true. Returning: PackedByteArray()"));
}

TEST(Crypto, ResourceLoaderByExtension) {
	CryptoHooks hooks;
	Ref<ResourceFormatLoaderCrypto> loader;
	loader.instantiate();

	List<String> exts;
	loader->get_recognized_extensions(&exts);
	ASSERT_EQ(exts.size(), 3);
	EXPECT_EQ(str(exts.front()->get()), "crt");
	EXPECT_EQ(str(exts.back()->get()), "pub");
	EXPECT_TRUE(loader->handles_type("CryptoKey"));
	EXPECT_TRUE(loader->handles_type("X509Certificate"));
	EXPECT_FALSE(loader->handles_type("Resource"));
	EXPECT_TRUE(loader->has_uid_support());
	EXPECT_EQ(loader->get_resource_uid("res://a.key"), ResourceUID::INVALID_ID);

	struct Case {
		const char *path;
		const char *type;
	};
	for (const Case &c : { Case{ "res://a.crt", "X509Certificate" }, Case{ "res://a.KEY", "CryptoKey" }, Case{ "res://a.PUB", "CryptoKey" }, Case{ "res://a.pem", "" } }) {
		EXPECT_EQ(str(loader->get_resource_type(c.path)), c.type) << c.path;
	}

	// The object comes back even though its own load failed.
	Ref<MockKey> pub = loader->load("res://id.pub");
	ASSERT_TRUE(pub.is_valid());
	EXPECT_EQ(str(pub->loaded_path), "res://id.pub");
	EXPECT_TRUE(pub->public_only);
	Ref<MockKey> key = loader->load("res://id.key");
	ASSERT_TRUE(key.is_valid());
	EXPECT_FALSE(key->public_only);
	Ref<MockCertificate> cert = loader->load("res://ca.crt");
	ASSERT_TRUE(cert.is_valid());
	EXPECT_EQ(str(cert->loaded_path), "res://ca.crt");
	EXPECT_TRUE(loader->load("res://x.pem").is_null());
}

TEST(Crypto, ResourceSaverByClassAndExtension) {
	Ref<ResourceFormatSaverCrypto> saver;
	saver.instantiate();
	Ref<MockKey> key = memnew(MockKey);
	Ref<MockCertificate> cert = memnew(MockCertificate);
	Ref<Resource> other;
	other.instantiate();

	EXPECT_TRUE(saver->recognize(key));
	EXPECT_TRUE(saver->recognize(cert));
	EXPECT_FALSE(saver->recognize(other));

	auto extensions = [&](const Ref<Resource> &p_res) {
		List<String> list;
		saver->get_recognized_extensions(p_res, &list);
		std::string out;
		for (const List<String>::Element *e = list.front(); e; e = e->next()) {
			out += str(e->get()) + ";";
		}
		return out;
	};
	EXPECT_EQ(extensions(key), "key;pub;");
	key->public_only = true;
	EXPECT_EQ(extensions(key), "pub;");
	key->public_only = false;
	EXPECT_EQ(extensions(cert), "crt;");
	EXPECT_EQ(extensions(other), "");

	// A full key saved under "pub" stores its public part only.
	EXPECT_EQ(saver->save(key, "res://id.PUB"), OK);
	EXPECT_TRUE(key->saved_public_only);
	EXPECT_EQ(saver->save(key, "res://id.key"), OK);
	EXPECT_FALSE(key->saved_public_only);
	EXPECT_EQ(saver->save(cert, "res://ca.crt"), OK);
	EXPECT_EQ(str(cert->saved_path), "res://ca.crt");

	ErrorCapture errors;
	key->save_result = ERR_FILE_CANT_WRITE;
	EXPECT_EQ(saver->save(key, "res://id.key"), ERR_FILE_CANT_WRITE);
	EXPECT_TRUE(errors.contains("Cannot save Crypto resource to file 'res://id.key'."));
	EXPECT_EQ(saver->save(other, "res://x.key"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(saver->save(Ref<Resource>(), "res://x.key"), ERR_INVALID_PARAMETER);
	EXPECT_TRUE(errors.contains("Method/function failed. Returning: ERR_INVALID_PARAMETER"));
}

TEST(Crypto, TLSOptionsConstructors) {
	Ref<TLSOptions> client = TLSOptions::client();
	EXPECT_EQ(client->get_mode(), TLSOptions::MODE_CLIENT);
	EXPECT_FALSE(client->is_server());
	EXPECT_FALSE(client->is_unsafe_client());
	EXPECT_TRUE(client->get_trusted_ca_chain().is_null());
	EXPECT_TRUE(client->get_common_name_override().is_empty());

	Ref<MockCertificate> cert = memnew(MockCertificate);
	Ref<MockKey> key = memnew(MockKey);
	EXPECT_EQ(str(TLSOptions::client(cert, "example.test")->get_common_name_override()), "example.test");
	Ref<TLSOptions> unsafe = TLSOptions::client_unsafe(cert);
	EXPECT_TRUE(unsafe->is_unsafe_client());
	EXPECT_EQ(unsafe->get_trusted_ca_chain(), Ref<X509Certificate>(cert));
	Ref<TLSOptions> server = TLSOptions::server(key, cert);
	EXPECT_TRUE(server->is_server());
	EXPECT_EQ(server->get_private_key(), Ref<CryptoKey>(key));
	EXPECT_EQ(server->get_own_certificate(), Ref<X509Certificate>(cert));
	EXPECT_TRUE(server->get_trusted_ca_chain().is_null());
}

TEST(Crypto, BoundForScripts) {
	register_crypto_classes();
	struct Case {
		const char *cls;
		const char *method;
	};
	const Case cases[] = {
		{ "Crypto", "generate_self_signed_certificate" },
		{ "Crypto", "hmac_digest" },
		{ "Crypto", "constant_time_compare" },
		{ "CryptoKey", "load_from_string" },
		{ "X509Certificate", "save_to_string" },
		{ "HMACContext", "finish" },
		{ "TLSOptions", "client" },
		{ "TLSOptions", "get_own_certificate" },
	};
	for (const Case &c : cases) {
		EXPECT_TRUE(ClassDB::has_method(c.cls, c.method)) << c.cls << "." << c.method;
	}
	EXPECT_EQ(ClassDB::get_method_argument_count("Crypto", "generate_self_signed_certificate"), 4);
	EXPECT_FALSE(ClassDB::can_instantiate("TLSOptions"));
}
