// The desktop program: the application object and the framework's entry function.
#include "CKotoamiApp.h"
#include "CWinApp.h"

CKotoamiApp theApp;

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
