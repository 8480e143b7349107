/*
 * Builds the application object, then hands the run to TProgram.
 */
#include "app/TPortavoApplication.h"
#include "app/TProgram.h"

int main(int argc, char** argv)
{
    TPortavoApplication app(argc, argv);
    return TProgram::Run();
}
