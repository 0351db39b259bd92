#pragma once

#include <cstddef>
#include <new>

#include <boost/container/small_vector.hpp>
#include <boost/container/static_vector.hpp>

#include "Framework/Observer.h"

// The two observer containers: 16 inline slots growing on the heap, or N fixed slots.
using ObserverSmallVector = boost::container::small_vector<Observer*, 16>;
template <std::size_t N> using ObserverStaticVector = boost::container::static_vector<Observer*, N>;

namespace ObserverContainer
{
// A fixed container refuses one more observer with the standard out-of-memory exception and stays
// unchanged.
template <class C> inline void Append(C& container, Observer* observer)
{
    if (container.size() >= container.max_size())
        throw std::bad_alloc();
    container.push_back(observer);
}

template <class C> inline void RemoveFirst(C& container, Observer* observer)
{
    for (auto it = container.begin(); it != container.end(); ++it)
        if (*it == observer)
        {
            container.erase(it);
            return;
        }
}
} // namespace ObserverContainer
