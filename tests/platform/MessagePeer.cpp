// SPDX-License-Identifier: GPL-3.0-or-later
// A second process for the window-message tests: finds a window by its class and posts or sends
// to it, then prints what happened; or is the receiving window itself.
#include "platform/DdeConversation.h"
#include "platform/WindowMessages.h"
#include "platform/WindowPing.h"

#include <QCoreApplication>
#include <QTimer>

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc < 3)
        return 2;
    const std::string mode = argv[1];
    if (mode == "dde" && argc >= 5) {
        std::cout << (platform::DdeExecuteMacro(argv[2], argv[3], argv[4]) ? "executed" : "refused")
                  << std::endl;
        return 0;
    }
    if (mode == "register") {
        std::cout << platform::RegisterWindowMessage(argv[2]) << std::endl;
        return 0;
    }
    if (mode == "receive" && argc >= 4) {
        // A window of the class for the milliseconds given: it prints its handle once it
        // listens, answers 7 to what it is sent and, at the end, how many messages it had.
        int received = 0;
        platform::MessageWindow receiver(
            argv[2], [&received](uint32_t, platform::MessageParam, platform::MessageLong) {
                ++received;
                return platform::MessageLong(7);
            });
        std::cout << "listening " << std::hex << receiver.Handle() << std::dec << std::endl;
        QTimer::singleShot(std::stoi(argv[3]), &application, &QCoreApplication::quit);
        application.exec();
        std::cout << "received " << received << std::endl;
        return 0;
    }
    const platform::WindowId window = platform::FindWindowByClass(argv[2]);
    if (window == 0) {
        std::cout << "no window" << std::endl;
        return 1;
    }
    if (mode == "ping") {
        std::cout << (platform::WindowAnswers(window) ? "answered" : "silent") << std::endl;
        return 0;
    }
    if (mode == "copytext" && argc >= 4) {
        std::cout << platform::SendCopyData(window, 0, 0, argv[3]) << std::endl;
        return 0;
    }
    if (mode == "copydata" && argc >= 4) {
        const std::string text(static_cast<size_t>(std::stoul(argv[3])), 'c');
        std::cout << platform::SendCopyData(window, 0, 1, text + "!") << std::endl;
        return 0;
    }
    if (argc < 6)
        return 2;
    const uint32_t message = platform::RegisterWindowMessage(argv[3]);
    const auto wParam = static_cast<platform::MessageParam>(std::stoll(argv[4]));
    if (mode == "sendnumber") {
        const auto number = static_cast<platform::MessageLong>(std::stoll(argv[5]));
        std::cout << platform::SendMessage(window, message, wParam, number) << std::endl;
        return 0;
    }
    if (mode == "postnumber") {
        const auto number = static_cast<platform::MessageLong>(std::stoll(argv[5]));
        std::cout << (platform::PostMessage(window, message, wParam, number) ? "posted" : "refused")
                  << std::endl;
        return 0;
    }
    const uint16_t atom = platform::GlobalAddAtom(argv[5]);
    if (mode == "postatom") {
        // The atom's number, so that the caller can see whether the receiver deleted it.
        std::cout << (platform::PostMessage(window, message, wParam, atom) ? atom : 0) << std::endl;
        return 0;
    }
    if (mode == "post") {
        std::cout << (platform::PostMessage(window, message, wParam, atom) ? "posted" : "refused")
                  << std::endl;
        return 0;
    }
    if (mode == "send") {
        std::cout << platform::SendMessage(window, message, wParam, atom) << std::endl;
        return 0;
    }
    return 2;
}
