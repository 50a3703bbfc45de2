#pragma once

// A signal target that counts how often it was reached; connect its hit
// method with callable_mp(&counter, &SignalCounter::hit).

#include "core/object/object.h"

class SignalCounter : public Object {
	VXCLASS(SignalCounter, Object);

public:
	int count = 0;
	void hit() { count++; }
};
