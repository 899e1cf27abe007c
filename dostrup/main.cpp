#include "dostrup/run.h"

int main(int argc, char** argv) { return dostrup::run(argc, argv); }
