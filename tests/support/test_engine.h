// Start-up and shutdown of the core pieces every test executable needs, in the
// order core start-up and shutdown use. The test main calls both; a death test
// that checks what shutdown reports calls test_engine_shutdown() itself.
#pragma once

void test_engine_setup();
void test_engine_shutdown();
