// Frees an object on a thread of a pool: handing back the memory of a large data set takes a while,
// and the thread that lets it go (a window's) must not wait for it.
#pragma once

#include <QRunnable>
#include <QThreadPool>

#include <memory>
#include <utility>

// The pool's task is the object's only owner from here on, so the object is freed on the pool's
// thread whichever of the two threads gets on first. Without a pool (the program ends) the object is
// freed at once.
template <class T>
void FreeOnPool(std::unique_ptr<T> object, QThreadPool* pool = QThreadPool::globalInstance())
{
    class coFree : public QRunnable {
    public:
        explicit coFree(std::unique_ptr<T> object) : object_(std::move(object)) {}
        void run() override { object_.reset(); }

    private:
        std::unique_ptr<T> object_;
    };
    if (!object || !pool)
        return;
    // The pool deletes the task once it has run.
    pool->start(std::make_unique<coFree>(std::move(object)).release());
}
