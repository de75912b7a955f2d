#pragma once
// PostQueue: hands functions from any thread to one consumer thread without locks. Producers push
// onto an atomic list; the consumer takes the whole list in one exchange and runs it oldest first.
// A consumer may also sleep until something arrives (waitForWork, C++20 atomic wait).
//
//   queue.push([] { ... });      // any thread
//   queue.runAll();              // the consumer thread
//
// The queue must outlive every producer's push; functions left when it goes are dropped unrun.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>

namespace engine {

class PostQueue {
  public:
    PostQueue() = default;
    PostQueue(const PostQueue&) = delete;
    PostQueue& operator=(const PostQueue&) = delete;
    ~PostQueue() { deleteList(head_.exchange(nullptr)); }

    /// Adds a function; safe from any thread. Empty functions are ignored.
    void push(std::function<void()> fn) {
        if (!fn) return;
        auto* node = new Node{std::move(fn), head_.load(std::memory_order_relaxed)};
        while (!head_.compare_exchange_weak(node->next, node, std::memory_order_release,
                                            std::memory_order_relaxed)) {
        }
        head_.notify_one();
    }

    /// Runs every function pushed so far, oldest first, on the calling thread; returns how many.
    /// Functions pushed while they run wait for the next call.
    std::size_t runAll() {
        Node* list = reverse(head_.exchange(nullptr, std::memory_order_acquire));
        std::size_t n = 0;
        while (list) {
            std::unique_ptr<Node> node(list);
            list = node->next;
            ++n;
            node->fn();
        }
        return n;
    }

    /// True when nothing waits to run.
    bool empty() const { return head_.load(std::memory_order_acquire) == nullptr; }

    /// Blocks the calling thread until a function was pushed (returns at once when one waits).
    void waitForWork() const { head_.wait(nullptr, std::memory_order_acquire); }

  private:
    struct Node {
        std::function<void()> fn;
        Node* next = nullptr;
    };
    static Node* reverse(Node* n) {
        Node* out = nullptr;
        while (n) {
            Node* next = n->next;
            n->next = out;
            out = n;
            n = next;
        }
        return out;
    }
    static void deleteList(Node* n) {
        while (n) {
            std::unique_ptr<Node> node(n);
            n = node->next;
        }
    }

    std::atomic<Node*> head_{nullptr};
};

}  // namespace engine
