#pragma once
// Include in each test file that opens an offscreen GL context: velmo_test_folder then links
// offscreen_gl.cpp into that folder's test program, which switches leak checking off for it.
