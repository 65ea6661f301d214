/*
 * Hands the command line to runQuillstead() and returns its result as the exit code.
 */
#include "app/QuillsteadApp.h"

int main(int argc, char **argv)
{
    return quillstead::runQuillstead(argc, argv);
}
