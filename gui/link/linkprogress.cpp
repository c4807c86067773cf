/*
 * Holds one hook pointer per thread; scopes nest, each saving the pointer it later restores.
 */
#include "linkprogress.h"

static thread_local LinkProgress* tHook = nullptr;

LinkProgressScope::LinkProgressScope(LinkProgress* hook) : previous_(tHook)
{
    tHook = hook;
}

LinkProgressScope::~LinkProgressScope()
{
    tHook = previous_;
}

LinkProgress* linkProgressHook()
{
    return tHook;
}
