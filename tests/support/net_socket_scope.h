// Installs the platform's socket class (drivers/windows) as the NetSocket
// factory for a scope, so tests can exchange datagrams and stream
// connections on 127.0.0.1 without starting the OS layer.
#pragma once

class NetSocketScope {
public:
	NetSocketScope();
	~NetSocketScope();
};
