#include "core/io/dtls_server.h"

#include "core/object/class_db.h"

DTLSServer *(*DTLSServer::_create)(bool p_notify_postinitialize) = nullptr;
bool DTLSServer::available = false;

DTLSServer *DTLSServer::create(bool p_notify_postinitialize) {
	return _create ? _create(p_notify_postinitialize) : nullptr;
}

bool DTLSServer::is_available() {
	return available;
}

void DTLSServer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("setup", "server_options"), &DTLSServer::setup);
	// "take_connection" is bound once the packet peer classes exist.
}
