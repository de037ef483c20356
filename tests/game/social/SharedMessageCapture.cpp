// The trace-line capture of the asset tests, shared with these.
#include "tests/engine/assets/MessageCapture.cpp"
