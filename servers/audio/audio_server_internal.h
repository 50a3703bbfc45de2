// Shared by the AudioServer sources only.
#pragma once

#include "servers/audio/audio_driver.h"

// Without a current driver (every init failed) a forwarder answers a neutral
// value instead of reaching through a null driver.
#define AUDIO_DRIVER_OR_RETURN(m_ret)                  \
	AudioDriver *driver = AudioDriver::get_singleton(); \
	ERR_FAIL_NULL_V(driver, m_ret)
#define AUDIO_DRIVER_OR_RETURN_VOID                    \
	AudioDriver *driver = AudioDriver::get_singleton(); \
	ERR_FAIL_NULL(driver)
