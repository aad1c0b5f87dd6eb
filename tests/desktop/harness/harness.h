#pragma once

// The desktop test harness: a real X desktop per test, the programs under test, and ways to drive and
// read them.
#include "demo_site.h"
#include "environment.h"
#include "image.h"
#include "input.h"
#include "process.h"
#include "screenshot_recorder.h"
#include "temp_dir.h"
#include "wait.h"
#include "x_display.h"
#include "x_session.h"
#include "x_windows.h"
