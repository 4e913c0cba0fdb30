#include "data/Records.h"

namespace {

template <class... T> void describe(RecordTypeList<T...>)
{
    (dbDescriptorOf<T>(), ...);
}

} // namespace

void registerRecordTypes()
{
    describe(AllRecordTypes {});
}
