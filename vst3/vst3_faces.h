// FUnknown for the records of ours that answer to several interfaces.  Such
// a record holds one table pointer per interface, its faces; a call through
// a face steps back by that member's offset to reach the record, and every
// face's queryInterface, addRef and release do the record's own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vst3_interfaces.h"

// An interface a record answers to, and the face that answers it.
struct vst3_face_answer {
    const vst3_uid* iid;
    size_t face_offset;
};

// The record's queryInterface: the face that answers iid, counted in
// *ref_count; for any other iid a null face and kNoInterface.
template <size_t answer_count>
tresult vst3_query_faces(void* record, int32_t* ref_count, const vst3_face_answer (&answers)[answer_count],
                         const char* iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    for (const vst3_face_answer& answer : answers) {
        if (vst3_uid_equal(iid, *answer.iid)) {
            *obj = (char*)record + answer.face_offset;
            ++*ref_count;
            return kResultOk;
        }
    }
    *obj = nullptr;
    return kNoInterface;
}

// The record's FUnknown, written once for all its faces.
template <typename record>
struct vst3_unknown {
    tresult (*query_interface)(record* r, const char* iid, void** obj);
    uint32_t (*add_ref)(record* r);
    uint32_t (*release)(record* r);
};

// The face of type face at face_offset in record: only functions, no
// instance, so that its three entries fill the first slots of the face's
// table.  Each runs on any thread the host calls FUnknown from and blocks
// only where the record's own does.
template <typename face, typename record, size_t face_offset, const vst3_unknown<record>& unknown>
struct vst3_face {
    static record* of(face* self)
    {
        return (record*)((char*)self - face_offset);
    }

    static tresult query_interface(face* self, const TUID iid, void** obj)
    {
        return unknown.query_interface(of(self), iid, obj);
    }

    static uint32_t add_ref(face* self)
    {
        return unknown.add_ref(of(self));
    }

    static uint32_t release(face* self)
    {
        return unknown.release(of(self));
    }
};
