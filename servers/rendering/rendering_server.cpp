#include "servers/rendering/rendering_server.h"

RenderingServer *RenderingServer::singleton = nullptr;

RenderingServer *RenderingServer::get_singleton() {
	return singleton;
}

RenderingServer::RenderingServer() {
	singleton = this;
}

RenderingServer::~RenderingServer() {
	singleton = nullptr;
}
