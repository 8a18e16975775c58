#pragma once
// The interface of the class served by the test class library.
#include "ClassObject.h"

class ICalc : public folioman::com::IUnknown
{
public:
    static QUuid iid() { return QUuid("{3B8F0A1E-6C2D-4E59-A7B1-9F04D2C6E813}"); }
    virtual int Add(int a, int b) = 0;
    virtual int LiveObjects() = 0; // objects of the class alive in the library

protected:
    ~ICalc() = default;
};

inline QUuid calcClassId() { return QUuid("{C41D7E20-85B3-4F6A-9E12-0A7B3D5C9F64}"); }
