// The engine functions native extension libraries look up by name, and the
// lookup entry handed to every library at entry. Functions use the plain C
// calling convention; booleans cross as one byte; destination arguments are
// raw storage in which a new value is constructed.
#pragma once

#include "core/extension/vxextension.h"

// First form of the engine version record.
struct VXExtensionEngineVersion {
	uint32_t major;
	uint32_t minor;
	uint32_t patch;
	const char *string;
};

// Second form, with the full build identity.
struct VXExtensionEngineVersion2 {
	uint32_t major;
	uint32_t minor;
	uint32_t patch;
	uint32_t hex;
	const char *status;
	const char *build;
	const char *hash;
	uint64_t timestamp;
	const char *string;
};

// The function registered under p_function_name, or null (reported).
VXExtensionInterfaceFunctionPtr vxextension_interface_lookup(const char *p_function_name);

// Registers every general interface function; run once by
// VXExtension::initialize_interface.
void vxextension_fill_interface_table();
