/*
 * Fills and extends the caller's message buffer, cutting off text that does not fit.
 */
#include "datalink.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

void setMessage(char* message, int messageSize, const char* text)
{
    if (!message || messageSize <= 0)
        return;
    snprintf(message, size_t(messageSize), "%s", text);
}

void appendMessage(char* message, int messageSize, const char* format, ...)
{
    if (!message || messageSize <= 0)
        return;
    // With messageSize 8 and "abcde" stored, used is 5 and three bytes remain: two more characters
    // and the terminator.
    size_t used = strnlen(message, size_t(messageSize - 1));
    message[used] = '\0';
    va_list args;
    va_start(args, format);
    vsnprintf(message + used, size_t(messageSize) - used, format, args);
    va_end(args);
}
