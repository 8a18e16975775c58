#include "ReplyParts.h"

namespace folioman::com {

namespace {
thread_local ReplyParts *currentParts = nullptr;
}

ReplyParts *ReplyParts::current()
{
    return currentParts;
}

ReplyParts::Scope::Scope(ReplyParts *parts) : m_previous(currentParts)
{
    currentParts = parts;
}

ReplyParts::Scope::~Scope()
{
    currentParts = m_previous;
}

} // namespace folioman::com
