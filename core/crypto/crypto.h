// The script-facing public-key and TLS classes. Crypto, CryptoKey,
// X509Certificate and HMACContext are abstract here: the TLS module installs
// their create hooks at start-up and empties them at shutdown, and every
// create consults its hook at the moment of the call (null without one).
// What needs no library lives here: Crypto's HMAC shortcut and constant-time
// comparison, the immutable TLSOptions, and the resource loader and saver of
// key and certificate files ("crt", "key", "pub"), which go through the
// implementations' own load and save.
//
// Threads: the hooks are set during start-up and shutdown only; objects are
// used by one thread at a time.
#pragma once

#include "core/crypto/hashing_context.h"
#include "core/io/resource.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/object/ref_counted.h"

class CryptoKey : public Resource {
	VXCLASS(CryptoKey, Resource);

protected:
	static void _bind_methods();

public:
	// Installed by the TLS module at its start, emptied at its end.
	static CryptoKey *(*_create)(bool p_notify_postinitialize);

	// Null when no implementation is installed.
	static CryptoKey *create(bool p_notify_postinitialize = true);
	virtual Error load(const String &p_path, bool p_public_only = false) = 0;
	virtual Error save(const String &p_path, bool p_public_only = false) = 0;
	virtual String save_to_string(bool p_public_only = false) = 0;
	virtual Error load_from_string(const String &p_string_key, bool p_public_only = false) = 0;
	virtual bool is_public_only() const = 0;

};

class X509Certificate : public Resource {
	VXCLASS(X509Certificate, Resource);

protected:
	static void _bind_methods();

public:
	// Installed by the TLS module at its start, emptied at its end.
	static X509Certificate *(*_create)(bool p_notify_postinitialize);

	// Null when no implementation is installed.
	static X509Certificate *create(bool p_notify_postinitialize = true);
	virtual Error load(const String &p_path) = 0;
	virtual Error load_from_memory(const uint8_t *p_buffer, int p_len) = 0;
	virtual Error save(const String &p_path) = 0;
	virtual String save_to_string() = 0;
	virtual Error load_from_string(const String &p_string) = 0;

};

class TLSOptions : public RefCounted {
	VXCLASS(TLSOptions, RefCounted);

public:
	enum Mode {
		MODE_CLIENT = 0,
		MODE_CLIENT_UNSAFE = 1,
		MODE_SERVER = 2,
	};

private:
	Mode mode = MODE_CLIENT;
	String common_name;
	Ref<X509Certificate> trusted_ca_chain;
	Ref<X509Certificate> own_certificate;
	Ref<CryptoKey> private_key;

protected:
	static void _bind_methods();

public:
	static Ref<TLSOptions> client(const Ref<X509Certificate> &p_trusted_chain = Ref<X509Certificate>(), const String &p_common_name_override = String());
	static Ref<TLSOptions> client_unsafe(const Ref<X509Certificate> &p_trusted_chain = Ref<X509Certificate>());
	static Ref<TLSOptions> server(const Ref<CryptoKey> &p_own_key, const Ref<X509Certificate> &p_own_certificate);

	Mode get_mode() const { return mode; }
	bool is_server() const { return mode == MODE_SERVER; }
	bool is_unsafe_client() const { return mode == MODE_CLIENT_UNSAFE; }
	String get_common_name_override() const { return common_name; }
	Ref<X509Certificate> get_trusted_ca_chain() const { return trusted_ca_chain; }
	Ref<X509Certificate> get_own_certificate() const { return own_certificate; }
	Ref<CryptoKey> get_private_key() const { return private_key; }
};

class HMACContext : public RefCounted {
	VXCLASS(HMACContext, RefCounted);

protected:
	static void _bind_methods();

public:
	// Installed by the TLS module at its start, emptied at its end.
	static HMACContext *(*_create)(bool p_notify_postinitialize);

	// Null (reported) when no implementation is installed.
	static HMACContext *create(bool p_notify_postinitialize = true);

	virtual Error start(HashingContext::HashType p_hash_type, const PackedByteArray &p_key) = 0;
	virtual Error update(const PackedByteArray &p_data) = 0;
	virtual PackedByteArray finish() = 0;


	HMACContext() {}
	~HMACContext() override {}
};

class Crypto : public RefCounted {
	VXCLASS(Crypto, RefCounted);

protected:
	static void _bind_methods();

public:
	// Installed by the TLS module at its start, emptied at its end.
	static Crypto *(*_create)(bool p_notify_postinitialize);
	static void (*_load_default_certificates)(const String &p_path);

	// Null (reported) when no implementation is installed.
	static Crypto *create(bool p_notify_postinitialize = true);
	// Start-up, once: the certificate bundle override setting, or "".
	static void load_default_certificates(const String &p_path);

	virtual PackedByteArray generate_random_bytes(int p_bytes) = 0;
	virtual Ref<CryptoKey> generate_rsa(int p_bytes) = 0;
	virtual Ref<X509Certificate> generate_self_signed_certificate(Ref<CryptoKey> p_key, const String &p_issuer_name, const String &p_not_before, const String &p_not_after) = 0;

	virtual PackedByteArray sign(HashingContext::HashType p_hash_type, const PackedByteArray &p_hash, Ref<CryptoKey> p_key) = 0;
	virtual bool verify(HashingContext::HashType p_hash_type, const PackedByteArray &p_hash, const PackedByteArray &p_signature, Ref<CryptoKey> p_key) = 0;
	virtual PackedByteArray encrypt(Ref<CryptoKey> p_key, const PackedByteArray &p_plaintext) = 0;
	virtual PackedByteArray decrypt(Ref<CryptoKey> p_key, const PackedByteArray &p_ciphertext) = 0;

	// Empty (reported) without an HMAC implementation or when it fails.
	PackedByteArray hmac_digest(HashingContext::HashType p_hash_type, const PackedByteArray &p_key, const PackedByteArray &p_msg);
	// Compares every byte whatever the first difference; only the sizes are
	// not hidden.
	bool constant_time_compare(const PackedByteArray &p_trusted, const PackedByteArray &p_received);


	Crypto() {}
};

class ResourceFormatLoaderCrypto : public ResourceFormatLoader {
	VXCLASS(ResourceFormatLoaderCrypto, ResourceFormatLoader);

public:
	// Null for another extension or without an implementation; the object's
	// own load result is not examined.
	Ref<Resource> load(const String &p_path, const String &p_original_path = String(), Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override;
	String get_resource_type(const String &p_path) const override;
	// These files carry no unique id, and get no separate id file.
	ResourceUID::ID get_resource_uid(const String &p_path) const override { return ResourceUID::INVALID_ID; }
	bool has_uid_support() const override { return true; }
};

class ResourceFormatSaverCrypto : public ResourceFormatSaver {
	VXCLASS(ResourceFormatSaverCrypto, ResourceFormatSaver);

public:
	Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0) override;
	void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const override;
	bool recognize(const Ref<Resource> &p_resource) const override;
};

VARIANT_ENUM_CAST(TLSOptions::Mode)
