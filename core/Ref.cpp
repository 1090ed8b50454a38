#include "core/Ref.h"

ref_object::~ref_object() {
    // References read null from here on; derived destructors of the target
    // have already run and still saw them set.
    // A node with a prev link is itself a reference in some target's list:
    // it only leaves that list.
    if (prev_) {
        Unlink();
        return;
    }
    while (next_) next_->OnTargetDestroyed();
}

void ref_object::AttachRef(ref_object* reference) {
    if (!reference) return;
    reference->next_ = next_;
    reference->prev_ = this;
    if (next_) next_->prev_ = reference;
    next_ = reference;
}

void ref_object::Unlink() {
    if (prev_) prev_->next_ = next_;
    if (next_) next_->prev_ = prev_;
    next_ = nullptr;
    prev_ = nullptr;
}
