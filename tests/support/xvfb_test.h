// A test fixture base for window tests: each suite deriving from it shares
// one private X server (XvfbServer), and its tests skip when none can start.
// A derived SetUp calls XvfbTest::SetUp() first and returns when
// IsSkipped(). Stands in for platform/ (the desktop's display).
#pragma once

#include "tests/support/xvfb_server.h"

#include <gtest/gtest.h>

class XvfbTest : public ::testing::Test {
protected:
	static inline XvfbServer *xvfb = nullptr;

	static void SetUpTestSuite() { xvfb = new XvfbServer(); }
	static void TearDownTestSuite() {
		delete xvfb;
		xvfb = nullptr;
	}

	void SetUp() override {
		if (!xvfb->is_running()) {
			GTEST_SKIP() << "No private X server for window tests: " << xvfb->failure();
		}
	}
};
